// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The items of the settings dialog's lists, in list order. The lists are
// filled from these and never change afterwards, so a list position and
// these tables give the text the list shows.
namespace ComSettingsLists {
const QStringList &ports();     // "1".."4"
const QStringList &baudRates(); // "300".."57600", then "115200".."921600"
const QStringList &parities();  // "Mark", "Even", "Odd", "Space", "None"
const QStringList &dataBits();  // "7", "8"
const QStringList &stopBits();  // "1", "2"
const QStringList &addresses(); // "None", "00".."07"

// The item at index; empty for -1 ("no selection") or any index outside the
// table.
QString itemAt(const QStringList &items, int index);
} // namespace ComSettingsLists

// The communication settings at one moment, as ComSettings reads them.
// List positions count from 0, -1 is "no selection"; check boxes are 0 clear,
// 1 ticked, 2 greyed; the buffer and delay values are their captions ("OFF"
// or a number).
struct ComSettingsValues
{
    int comIndex = -1;
    int baudIndex = -1;
    int ctsValue = 0;
    int dtrValue = 0;
    int parityIndex = -1;
    int dataIndex = -1;
    int stopIndex = -1;
    int addrIndex = -1;
    QString buffIn;
    QString buffOut;
    QString xmtDelay;
    int rcvNull = 0;
    bool autoCR = false;

    // The texts of the selected list items (empty without a selection).
    QString portText() const;
    QString baudText() const;
    QString parityText() const;
    QString dataText() const;
    QString stopText() const;
    QString addrText() const;

    // Numeric readings of the captions ("OFF" and any non-number read 0).
    int buffInSize() const;
    int buffOutSize() const;
    int xmtDelayMs() const;

    // Baud, parity letter, data bits and stop bits, e.g. "9600,N,8,1".
    QString portSettings() const;
    // RTS/CTS exactly when the CTS box is ticked; greyed counts as off.
    bool rtsCts() const;
};
