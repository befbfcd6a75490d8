// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/help/helptexts.h"

#include "core/settings/numbertext.h"

namespace {

QString twoDigits(int n)
{
    // Zeros are put in front and only the last two characters are kept: 5 gives "005", then "05";
    // 12 gives "0012", then "12"; 123 gives "00123", then "23".
    return (QStringLiteral("00") + QString::number(n)).right(2);
}

} // namespace

QString aboutText(int major, int minor, const QString &lineEnd)
{
    const QString rule(26, QLatin1Char('-'));
    // The frame's heading already names the maker; the empty first line
    // keeps the text below the logo, beside which the heading stands.
    return lineEnd + rule + lineEnd + QStringLiteral("Vantor") + lineEnd
        + QStringLiteral("Com Port Console") + lineEnd + QStringLiteral("Version ") + twoDigits(major)
        + QLatin1Char('.') + twoDigits(minor) + lineEnd + rule + lineEnd;
}

QString helpFileErrorMessage(ManualOpenResult result, int code, const QString &path, const QString &lineEnd)
{
    // Only Missing names the manual's path, on a second line. The two viewer cases name no path.
    switch (result) {
    case ManualOpenResult::Missing:
        return QStringLiteral("The User Manual is missing.") + lineEnd + path;
    case ManualOpenResult::NoViewer:
        return QStringLiteral("Can not find Acrobat Reader.");
    case ManualOpenResult::ViewerFailed:
        // The advice runs over three lines. The second line ends in a blank before its break.
        return QStringLiteral("Failed to open Acrobat Reader.") + lineEnd + QStringLiteral("If it exists on your system, ")
            + lineEnd + QStringLiteral("Please try again.");
    case ManualOpenResult::Other:
    // Opened has no message of its own, so it gets the same generic text as Other: the code
    // spelled out by signedDecimal after "Error", then two lines.
    case ManualOpenResult::Opened:
        break;
    }
    return QStringLiteral("Error") + signedDecimal(code) + QStringLiteral(" - Either Acrobat Reader or") + lineEnd
        + QStringLiteral("the User Manual is missing.");
}
