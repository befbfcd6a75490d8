#pragma once

#include <QDialog>

class ComMain;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;
struct Globals;

// The program's one pop-up window. Its frames (message, com port, network
// address, buffers) lie on top of each other at (0, 0); at most one shows at a
// time. Its controls also hold the current communication settings, read and
// written through ComSettings. It lives, hidden between uses, until the
// program ends.
class Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit Dialog(ComMain *main);

    // --- Message frame
    QFrame *MsgFrame = nullptr;
    QLabel *MsgFrameTitle = nullptr;
    QLabel *MsgFrameLabel = nullptr;
    QPushButton *MsgButton[3] = {}; // 1 OK, 2 Cancel (index 0 unused)
    QLabel *MsgImgLogo = nullptr;
    QLabel *MsgImgQuery = nullptr;
    QLabel *MsgImgMag = nullptr;

    // --- Com port frame
    QFrame *ComFrame = nullptr;
    QLabel *Label2 = nullptr;
    QListWidget *ComList = nullptr;
    QLabel *Label6 = nullptr;
    QListWidget *BaudList = nullptr;
    QCheckBox *CTSbox = nullptr;
    QCheckBox *DTRbox = nullptr;
    QPushButton *ComButton[3] = {};

    // --- Network address frame
    QFrame *VQ140AddrFrame = nullptr;
    QLabel *VQ140Label = nullptr;
    QLabel *Label3 = nullptr;
    QListWidget *VQ140Addr = nullptr;
    QLabel *Label4 = nullptr;
    QListWidget *ParityList = nullptr;
    QLabel *Label5 = nullptr;
    QListWidget *DataLen = nullptr;
    QLabel *Label7 = nullptr;
    QListWidget *StopBits = nullptr;
    QPushButton *VQ140Button[3] = {};

    // --- Buffer frame
    QFrame *XferFrame = nullptr;
    QLabel *BuffIn = nullptr;
    QLabel *Label1 = nullptr;
    QScrollBar *ScrollRcv = nullptr;
    QLabel *BuffOut = nullptr;
    QLabel *Label8 = nullptr;
    QScrollBar *ScrollXmt = nullptr;
    QLabel *XMTdelay = nullptr;
    QLabel *XmtDelayLabel = nullptr;
    QScrollBar *ScrollDelay = nullptr;
    QCheckBox *RcvNull = nullptr;
    QPushButton *xferButton[3] = {};

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMsgFrame();
    void buildComFrame();
    void buildAddrFrame();
    void buildXferFrame();
    void Form_Load();
    void Form_QueryUnload(bool &cancel);

    ComMain *m_main = nullptr;
    Globals &m_globals;
};
