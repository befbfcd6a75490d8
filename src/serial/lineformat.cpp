// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/lineformat.h"

#include <QSerialPort>
#include <QStringList>

// Splits on commas and needs exactly four fields, each checked in turn; the first bad field ends
// the parse. For example, "9600,e,8,1.5" gives baud 9600, parity 'E', 8 data bits and stop bits
// "1.5", while "9600,N,8" has three fields and gives nullopt.
std::optional<LineFormat> parseLineFormat(const QString &settings)
{
    const QStringList parts = settings.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    LineFormat f;
    bool ok = false;
    f.baud = parts[0].toInt(&ok);
    if (!ok || f.baud <= 0)
        return std::nullopt;
    // Only the first character of the parity field counts, upper-cased, so "even" reads as 'E'; an
    // empty field gives a null QChar, which the null test below rejects.
    f.parity = parts[1].isEmpty() ? QChar() : parts[1].at(0).toUpper();
    if (!QStringLiteral("NEOMS").contains(f.parity) || f.parity.isNull())
        return std::nullopt;
    f.dataBits = parts[2].toInt(&ok);
    if (!ok || f.dataBits < 5 || f.dataBits > 8)
        return std::nullopt;
    // Stop bits stay as text because "1.5" is not an integer.
    f.stopBits = parts[3];
    if (f.stopBits != QLatin1String("1") && f.stopBits != QLatin1String("1.5") && f.stopBits != QLatin1String("2"))
        return std::nullopt;
    return f;
}

QString invalidSettingsText(const QString &settings)
{
    return QStringLiteral("The settings %1 are not valid.").arg(settings);
}

std::optional<QString> refusedSetting(QSerialPort &port, const LineFormat &f, bool rtsCts, bool lineFormatOptional)
{
    // A refused rate is always reported, even when lineFormatOptional is set.
    if (!port.setBaudRate(f.baud))
        return QStringLiteral("The device refused the rate %1 baud.").arg(f.baud);

    QSerialPort::Parity parity = QSerialPort::NoParity;
    // 'N' falls to the default and keeps NoParity.
    switch (f.parity.unicode()) {
    case 'E': parity = QSerialPort::EvenParity; break;
    case 'O': parity = QSerialPort::OddParity; break;
    case 'M': parity = QSerialPort::MarkParity; break;
    case 'S': parity = QSerialPort::SpaceParity; break;
    default: break;
    }
    // The cast works because the parser keeps dataBits within 5 to 8.
    const auto dataBits = static_cast<QSerialPort::DataBits>(f.dataBits);
    const QSerialPort::StopBits stopBits = f.stopBits == QLatin1String("2") ? QSerialPort::TwoStop
        : f.stopBits == QLatin1String("1.5")                                ? QSerialPort::OneAndHalfStop
                                                                            : QSerialPort::OneStop;
    // Each setting is tried even when one before it was refused, so that a
    // pseudo-terminal gets what it does keep.
    const bool parityTaken = port.setParity(parity);
    const bool dataTaken = port.setDataBits(dataBits);
    const bool stopTaken = port.setStopBits(stopBits);
    // With lineFormatOptional set, a refused format is passed over, but flow control is still set
    // and checked.
    if (!(parityTaken && dataTaken && stopTaken) && !lineFormatOptional)
        return QStringLiteral("The device refused the format %1,%2,%3.").arg(f.parity).arg(f.dataBits).arg(f.stopBits);
    if (!port.setFlowControl(rtsCts ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl))
        return QStringLiteral("The device refused the RTS/CTS handshake.");
    return std::nullopt;
}
