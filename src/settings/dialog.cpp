/*
 * Builds the program's frameless pop-up window in an 8-point font, creates its four frames and
 * fills their lists with the communication choices. Each default selection is copied into the
 * matching Saved index in Globals, so the two agree from the start. A close request is ignored
 * unless Globals::AppClosing is set, so the window stays open until the program ends.
 */
#include "settings/dialog.h"

#include "app/commain.h"
#include "console/seriallink.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>

Dialog::Dialog(ComMain *main)
    : QDialog(main, Qt::Dialog | Qt::FramelessWindowHint)
    , m_main(main)
    , m_globals(main->globals())
{
    setWindowTitle(QStringLiteral("Dialog"));
    QFont small = font();
    small.setPointSizeF(8.0);
    setFont(small);

    buildMsgFrame();
    buildComFrame();
    buildAddrFrame();
    buildXferFrame();
    // Form_Load dereferences the list, label and frame pointers, which are null until set, so it
    // must run after the build calls.
    Form_Load();
}

// Initialises the communication settings held by this window's controls and
// stacks the frames at the window's top-left corner.
void Dialog::Form_Load()
{
    ComList->clear();
    for (int port = 1; port <= 4; ++port)
        ComList->addItem(QString::number(port));
    // The saved index equals the selected row: row 0 is port 1.
    m_globals.SavedComIndex = 0;
    ComList->setCurrentRow(0);

    BaudList->clear();
    for (const char *rate : {"300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400",
                             "56000", "57600"})
        BaudList->addItem(QString::fromLatin1(rate));
    // Row 5 is "9600", the default rate.
    m_globals.SavedBaudIndex = 5;
    BaudList->setCurrentRow(5);

    m_globals.SavedCtsValue = 0;
    m_globals.SavedDtrValue = 0;

    VQ140Addr->clear();
    VQ140Addr->addItem(QStringLiteral("None"));
    for (int address = 0; address <= 7; ++address)
        VQ140Addr->addItem((QStringLiteral("00") + QString::number(address)).right(2));
    VQ140Addr->setCurrentRow(0);

    ParityList->clear();
    for (const char *parity : {"Mark", "Even", "Odd", "Space", "None"})
        ParityList->addItem(QString::fromLatin1(parity));
    // Row 4 is "None".
    m_globals.SavedParityIndex = 4;
    ParityList->setCurrentRow(4);

    DataLen->clear();
    DataLen->addItems({QStringLiteral("7"), QStringLiteral("8")});
    // Row 1 is 8 data bits.
    m_globals.SavedDataIndex = 1;
    DataLen->setCurrentRow(1);

    StopBits->clear();
    StopBits->addItems({QStringLiteral("1"), QStringLiteral("2")});
    // Row 0 is one stop bit.
    m_globals.SavedStopIndex = 0;
    StopBits->setCurrentRow(0);

    // The buffer captions start at the sizes of a port in its initial state.
    BuffIn->setText(QString::number(SerialLink::DefaultInBufferSize));
    BuffOut->setText(QString::number(SerialLink::DefaultOutBufferSize));
    XMTdelay->setText(QStringLiteral("OFF"));
    RcvNull->setCheckState(Qt::Unchecked);

    for (QFrame *frame : {MsgFrame, ComFrame, VQ140AddrFrame, XferFrame}) {
        frame->move(0, 0);
        frame->hide();
    }
}

void Dialog::Form_QueryUnload(bool &cancel)
{
    // Any close is cancelled while the program goes on.
    cancel = !m_globals.AppClosing;
}

void Dialog::closeEvent(QCloseEvent *event)
{
    bool cancel = false;
    Form_QueryUnload(cancel);
    // An ignored event leaves the window open.
    if (cancel)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
