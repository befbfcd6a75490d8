// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windows/manualviewer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString opener = QStringLiteral("xdg-open");

} // namespace

QString manualPath(const QString &programFolder, const QString &fileName)
{
    const QDir dir(programFolder);
    const QStringList candidates = {dir.filePath(fileName),
                                    dir.filePath(QStringLiteral("../share/doc/vantor/") + fileName)};
    for (const QString &candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    return QDir::cleanPath(candidates.first());
}

ManualOpenResult SystemManualViewer::openPdf(const QString &path, int &code)
{
    Q_UNUSED(code) // nothing here fails with a code of its own
    if (!QFileInfo(path).isFile())
        return ManualOpenResult::Missing;
    const QString program = QStandardPaths::findExecutable(opener);
    if (program.isEmpty())
        return ManualOpenResult::NoViewer;

    // Started on its own and never waited for: outside the big desktops
    // xdg-open runs the viewer in the foreground and returns only when the
    // user closes it. The viewer outlives this call and the program, and is
    // never ended by either.
    QProcess process;
    process.setProgram(program);
    process.setArguments({path});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        return ManualOpenResult::ViewerFailed;
    return ManualOpenResult::Opened;
}

bool SystemManualViewer::openText(const QString &path, QString &what)
{
    what = opener;
    const QString program = QStandardPaths::findExecutable(opener);
    return !program.isEmpty() && QProcess::startDetached(program, {path});
}
