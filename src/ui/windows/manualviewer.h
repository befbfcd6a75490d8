// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/help/helptexts.h"

#include <QString>
#include <QStringList>

// Opens the user manual outside the program. The program uses the system's
// viewers; tests replace it.
class ManualViewer
{
public:
    virtual ~ManualViewer() = default;

    // Starts the system's PDF viewer on the PDF at path and returns as soon
    // as it has been started, without waiting for the viewer to end; code is
    // set for Other.
    virtual ManualOpenResult openPdf(const QString &path, int &code) = 0;
    // Starts the system's text editor on the file at path, not waiting for
    // it. False when it could not be started; what names the program tried.
    virtual bool openText(const QString &path, QString &what) = 0;
};

// The system's own way of opening documents, xdg-open, started with an
// argument list (never through a shell) as a process of its own: the default
// PDF viewer and the default editor of plain text. What it starts is left
// running when the program ends. A PDF is reported Missing when the file is
// not there, NoViewer when there is no xdg-open and ViewerFailed when it
// cannot be started; how xdg-open itself fares later is not seen.
class SystemManualViewer : public ManualViewer
{
public:
    ManualOpenResult openPdf(const QString &path, int &code) override;
    bool openText(const QString &path, QString &what) override;
};

// Where the manual file lies for a program in programFolder: beside the
// program (a build), or in the documentation folder of its installation.
// Returns the first that exists, or the one beside the program.
QString manualPath(const QString &programFolder, const QString &fileName);
