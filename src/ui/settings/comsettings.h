#pragma once

#include "core/settings/comsettingsvalues.h"

#include <QString>

struct BoardEntry;
class Dialog;
class QAction;
class QCheckBox;
class QListWidget;

// The current communication settings. They are not a structure of their own:
// each field is the state of one control of the settings dialog (a list
// position, a check-box state or a label caption), and this accessor reads and
// writes them by field so that callers never touch the widgets.
//
// List positions count from 0; -1 is "no selection", whose text is empty.
// Check boxes: 0 clear, 1 ticked, 2 greyed.
class ComSettings
{
public:
    ComSettings(Dialog *dialog, QAction *autoCr);

    int comIndex() const;
    void setComIndex(int index);
    QString portText() const;

    int baudIndex() const;
    void setBaudIndex(int index);
    QString baudText() const;

    int parityIndex() const;
    void setParityIndex(int index);
    QString parityText() const;

    int dataIndex() const;
    void setDataIndex(int index);
    QString dataText() const;

    int stopIndex() const;
    void setStopIndex(int index);
    QString stopText() const;

    int addrIndex() const;
    void setAddrIndex(int index);
    QString addrText() const;

    int ctsValue() const;
    void setCtsValue(int value);
    int dtrValue() const;
    void setDtrValue(int value);

    QString buffIn() const;
    void setBuffIn(const QString &caption);
    QString buffOut() const;
    void setBuffOut(const QString &caption);
    QString xmtDelay() const;
    void setXmtDelay(const QString &caption);

    int rcvNull() const;
    void setRcvNull(int value);

    bool autoCR() const;
    void setAutoCR(bool on);

    // Every field at once.
    ComSettingsValues values() const;

    // Applies a catalogue row: selects its entries (a list without one keeps
    // its selection), sets the handshake boxes, locks the fields the board
    // fixes and resolves a greyed box that the board leaves to the user.
    // Returns the settings as the row left them before that last step: the
    // board defaults that "Restore Defaults" puts back.
    ComSettingsValues applyBoard(const BoardEntry &row);

    // Numeric readings of the captions ("OFF" and any non-number read 0).
    int buffInSize() const;
    int buffOutSize() const;
    int xmtDelayMs() const;

    // Baud, parity letter, data bits and stop bits, e.g. "9600,N,8,1".
    QString portSettings() const;
    // RTS/CTS exactly when the CTS box is ticked; greyed counts as off.
    bool rtsCts() const;

    // Selects the last item of the list whose text equals text; when none
    // matches, the selection stays as it was. Returns whether one matched.
    static bool selectText(QListWidget *list, const QString &text);
    // Selects the network address whose text equals text (a script's
    // address command), as selectText does.
    bool selectAddress(const QString &text);

    static int boxValue(const QCheckBox *box);
    static void setBoxValue(QCheckBox *box, int value);

private:
    Dialog *m_dialog = nullptr;
    QAction *m_autoCr = nullptr;
};
