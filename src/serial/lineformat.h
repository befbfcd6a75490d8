// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

#include <optional>

class QSerialPort;

// A line's settings as the program writes them: "9600,N,8,1" (rate, parity
// letter, data bits, stop bits).
struct LineFormat
{
    int baud = 0;
    QChar parity;     // N, E, O, M or S
    int dataBits = 0; // 5 to 8
    QString stopBits; // "1", "1.5" or "2"
};

// The settings, or nullopt when they mean nothing.
std::optional<LineFormat> parseLineFormat(const QString &settings);

// "The settings 9600,X,8,1 are not valid."
QString invalidSettingsText(const QString &settings);

// Sets the format and handshake on an open local port and returns the
// setting the device refused, in a sentence for the user ("The device
// refused the rate 9600 baud."); nullopt when it took them all.
// lineFormatOptional: a data-bits, parity or stop-bits setting the device
// does not keep is no refusal (a pseudo-terminal).
std::optional<QString> refusedSetting(QSerialPort &port, const LineFormat &format, bool rtsCts,
                                      bool lineFormatOptional);
