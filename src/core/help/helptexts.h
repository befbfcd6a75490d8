// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The About message below the frame's heading (which names the maker): an
// empty line, then the product and its version (major and minor, two digits
// each: 2.0 reads "Version 02.00") between two rules, each line ended by lineEnd.
QString aboutText(int major, int minor, const QString &lineEnd);

// How opening the PDF manual ended.
enum class ManualOpenResult {
    Opened,
    Missing,      // no manual file where it was looked for
    NoViewer,     // nothing on the system can show a PDF
    ViewerFailed, // a viewer was found but did not start
    Other,        // any other failure, with its code
};

// The message of a failed PDF route (shown titled "Help File Error"); path
// is the manual's full path, code the failure's number for Other.
QString helpFileErrorMessage(ManualOpenResult result, int code, const QString &path, const QString &lineEnd);
