// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/xferranges.h"

#include "core/settings/numbertext.h"

#include <optional>

namespace {

// The end of the range that the caption's number passes; none while it lies
// within (a caption without a number reads 0).
std::optional<qint64> passedEnd(const QString &caption, XferRange range)
{
    const double value = captionValue(caption);
    if (value > range.maximum)
        return range.maximum;
    if (value < range.minimum)
        return range.minimum;
    return std::nullopt;
}

} // namespace

QString clampedBufferCaption(const QString &caption, XferRange range)
{
    const std::optional<qint64> end = passedEnd(caption, range);
    // "off" in any letters is OFF: kept as written it would read as a size
    // of 0, which sends a character at a time while the caption says off.
    if (caption.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("OFF");
    return !end ? caption : QString::number(*end);
}

QString clampedReceiveBufferCaption(const QString &caption)
{
    if (captionInt(caption) < 1)
        return QStringLiteral("OFF");
    return clampedBufferCaption(caption, ReceiveBufferRange);
}

QString clampedDelayCaption(const QString &caption)
{
    const std::optional<qint64> end = passedEnd(caption, CharacterDelayRange);
    return caption == QLatin1String("OFF") || !end ? caption : signedDecimal(*end);
}
