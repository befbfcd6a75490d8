// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The fields the status line spells out, as the settings hold them.
struct StatusLineFields
{
    QString boardTag;   // the board chosen in the menu ("Custom", "370/140", or empty)
    QString port;       // selected port text
    QString baud;
    QString parity;     // parity name; its first letter is shown
    QString dataBits;
    QString stopBits;
    bool adaptiveBaud = false;
    int cts = 0;        // check-box states: 0 clear, 1 ticked, 2 greyed
    int dtr = 0;
    int addrIndex = 0;  // position in the address list; 0 is "None"
    QString addrText;
};

// " VQ370/140 - Com1@2400,N,8,1 Addr:00" and the like.
QString statusLineText(const StatusLineFields &f);

// A chip tag's leading number, as a number ("370/140" -> 370, "Custom" -> 0).
double leadingNumber(const QString &tag);

// The message and title of a failed port open. device is what the port
// number resolved to (empty when nothing); detail is the system's description
// of the failure, shown for the codes without a message of their own.
struct OpenErrorMessage
{
    QString title;
    QString text;
};
OpenErrorMessage openErrorMessage(const QString &port, int code, const QString &device, const QString &detail,
                                  const QString &lineEnd);
