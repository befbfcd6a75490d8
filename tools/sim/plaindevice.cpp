// SPDX-License-Identifier: GPL-3.0-or-later
#include "plaindevice.h"

#include <algorithm>

namespace {
// Longer bursts are cut in the note; the --log file keeps every byte.
constexpr qsizetype MaxShown = 256;
} // namespace

PlainDevice::PlainDevice()
    : ChipModel(QStringLiteral("Custom"))
{
}

void PlainDevice::receive(QByteArrayView bytes)
{
    QString text = QStringLiteral("received %1 bytes: ").arg(bytes.size()) + visible(bytes.first(std::min(bytes.size(), MaxShown)));
    if (bytes.size() > MaxShown)
        text += QStringLiteral(" ...");
    note(text);
}
