// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/comsettingsvalues.h"

#include "core/settings/numbertext.h"

namespace ComSettingsLists {

const QStringList &ports()
{
    // The function-local static is built on the first call and then reused, so the returned
    // reference stays valid for the rest of the run.
    static const QStringList items = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4")};
    return items;
}

const QStringList &baudRates()
{
    static const QStringList items = {QStringLiteral("300"),   QStringLiteral("600"),   QStringLiteral("1200"),
                                      QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
                                      QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("28800"),
                                      QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600"),
                                      // Faster devices; after the first twelve, so that a list position
                                      // means the same rate as before they came.
                                      QStringLiteral("115200"), QStringLiteral("230400"), QStringLiteral("460800"),
                                      QStringLiteral("921600")};
    return items;
}

const QStringList &parities()
{
    // portSettings uses only the first letter of each parity, so these spellings give the letters
    // M, E, O, S and N.
    static const QStringList items = {QStringLiteral("Mark"), QStringLiteral("Even"), QStringLiteral("Odd"),
                                      QStringLiteral("Space"), QStringLiteral("None")};
    return items;
}

const QStringList &dataBits()
{
    static const QStringList items = {QStringLiteral("7"), QStringLiteral("8")};
    return items;
}

const QStringList &stopBits()
{
    static const QStringList items = {QStringLiteral("1"), QStringLiteral("2")};
    return items;
}

const QStringList &addresses()
{
    // "None" sits at index 0, so the address "0n" is at index n + 1.
    static const QStringList items = {QStringLiteral("None"), QStringLiteral("00"), QStringLiteral("01"),
                                      QStringLiteral("02"),   QStringLiteral("03"), QStringLiteral("04"),
                                      QStringLiteral("05"),   QStringLiteral("06"), QStringLiteral("07")};
    return items;
}

QString itemAt(const QStringList &items, int index)
{
    // Any index outside the table gives an empty text, for example -1, or 9 in the nine-item
    // address table.
    return index >= 0 && index < items.size() ? items.at(index) : QString();
}

} // namespace ComSettingsLists

QString ComSettingsValues::portText() const
{
    // List positions count from 0, so comIndex 0 gives port "1".
    return ComSettingsLists::itemAt(ComSettingsLists::ports(), comIndex);
}

QString ComSettingsValues::baudText() const
{
    return ComSettingsLists::itemAt(ComSettingsLists::baudRates(), baudIndex);
}

QString ComSettingsValues::parityText() const
{
    return ComSettingsLists::itemAt(ComSettingsLists::parities(), parityIndex);
}

QString ComSettingsValues::dataText() const
{
    return ComSettingsLists::itemAt(ComSettingsLists::dataBits(), dataIndex);
}

QString ComSettingsValues::stopText() const
{
    return ComSettingsLists::itemAt(ComSettingsLists::stopBits(), stopIndex);
}

QString ComSettingsValues::addrText() const
{
    return ComSettingsLists::itemAt(ComSettingsLists::addresses(), addrIndex);
}

// captionInt rounds halves to the even neighbour, so "512.5" gives 512, and "OFF" gives 0.
int ComSettingsValues::buffInSize() const { return captionInt(buffIn); }
int ComSettingsValues::buffOutSize() const { return captionInt(buffOut); }
int ComSettingsValues::xmtDelayMs() const { return captionInt(xmtDelay); }

QString ComSettingsValues::portSettings() const
{
    // For example, baudIndex 5, parityIndex 4, dataIndex 1 and stopIndex 0 give "9600,N,8,1". With
    // no selection anywhere the result is ",,,".
    return baudText() + QLatin1Char(',') + parityText().left(1) + QLatin1Char(',') + dataText() + QLatin1Char(',')
        + stopText();
}

bool ComSettingsValues::rtsCts() const
{
    // Only the value 1 counts, so a greyed box (2) means no RTS/CTS.
    return ctsValue == 1;
}
