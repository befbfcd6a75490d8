// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/console/statusline.h"

#include "core/console/portcodes.h"
#include "core/settings/numbertext.h"

double leadingNumber(const QString &tag)
{
    return captionValue(tag);
}

QString statusLineText(const StatusLineFields &f)
{
    // A tag that starts with a positive number gets "VQ" in front, so "370/140" reads " VQ370/140"
    // and "Custom" or an empty tag gets only the blank. Only the parity's first letter shows
    // ("None" gives "N"). The fixed part always ends in a blank, e.g. " VQ370/140 -
    // Com1@2400,N,8,1 ", so the optional words can follow directly.
    QString text = (leadingNumber(f.boardTag) > 0 ? QStringLiteral(" VQ") : QStringLiteral(" ")) + f.boardTag
        + QStringLiteral(" - Com") + f.port + QLatin1Char('@') + f.baud + QLatin1Char(',') + f.parity.left(1)
        + QLatin1Char(',') + f.dataBits + QLatin1Char(',') + f.stopBits + QLatin1Char(' ');
    if (f.adaptiveBaud)
        text += QStringLiteral("Adaptive ");
    // Only a ticked box (1) adds its word; a greyed box (2) counts as clear.
    if (f.cts == 1)
        text += QStringLiteral("CTS/RTS ");
    if (f.dtr == 1)
        text += QStringLiteral("DTR/DSR ");
    // Index 0 is "None", so no address is shown. The address comes last and has no blank after it.
    if (f.addrIndex > 0)
        text += QStringLiteral("Addr:") + f.addrText;
    return text;
}

OpenErrorMessage openErrorMessage(const QString &port, int code, const QString &device, const QString &detail,
                                  const QString &lineEnd)
{
    OpenErrorMessage m;
    m.title = QStringLiteral("Com Error");
    m.text = QStringLiteral("Can Not Open COM") + port + QLatin1Char('.');
    // Busy and missing ports get a sentence of their own. Every other code, PortOpenFailed
    // included, is put straight after the title with no space ("Com Error8020"), and the system's
    // detail goes below the first line.
    if (code == PortAlreadyOpen) {
        m.text += lineEnd + QStringLiteral("Another App is using it.");
    } else if (code == InvalidPort) {
        m.text += lineEnd + QStringLiteral("Port does Not Exist.");
    } else {
        m.title += QString::number(code);
        if (!detail.isEmpty())
            m.text += lineEnd + detail;
    }
    // The device line follows the reason for every code. For a busy port the detail comes after it
    // and ends the message.
    m.text += lineEnd + QStringLiteral("Device: ") + (device.isEmpty() ? QStringLiteral("none") : device);
    // Who holds a busy device, where it could be seen ("ttyUSB0 is in use
    // by another Vantor window (process 1234).").
    if (code == PortAlreadyOpen && !detail.isEmpty())
        m.text += lineEnd + detail;
    return m;
}
