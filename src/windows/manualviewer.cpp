/*
 * Finds a manual beside the program or under its shared doc folder and opens it with xdg-open.
 * openPdf waits for the tool while running events and maps its exit to a ManualOpenResult.
 * openText starts the tool detached and reports only whether it started.
 */
#include "windows/manualviewer.h"

#include "app/doevents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString opener = QStringLiteral("xdg-open");

} // namespace

QString manualPath(const QString &programFolder, const QString &fileName)
{
    // Tries the program folder first, then ../share/doc/vantor; if neither holds the file, the
    // first path is still returned, cleaned, so the caller has a path to report.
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
    if (!QFileInfo(path).isFile())
        return ManualOpenResult::Missing;
    const QString program = QStandardPaths::findExecutable(opener);
    // NoViewer is returned when xdg-open cannot be found on the search path.
    if (program.isEmpty())
        return ManualOpenResult::NoViewer;

    QProcess process;
    process.setProgram(program);
    process.setArguments({path});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(5000))
        return ManualOpenResult::ViewerFailed;
    // xdg-open returns once the viewer has been started; the window keeps
    // answering meanwhile.
    QElapsedTimer clock;
    clock.start();
    // Waits at most 20000 ms in 20 ms steps; a tool still running after that falls through to the
    // Opened return below.
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 20000) {
        process.waitForFinished(20);
        DoEvents();
    }
    if (process.state() != QProcess::NotRunning)
        return ManualOpenResult::Opened; // still starting a slow viewer: treat as opened
    if (process.exitStatus() != QProcess::NormalExit)
        return ManualOpenResult::ViewerFailed;
    // xdg-open's exit codes: 0 done, 2 no such file, 3 no tool for the file, 4 the action failed.
    switch (process.exitCode()) {
    case 0: return ManualOpenResult::Opened;
    case 2: return ManualOpenResult::Missing;
    case 3: return ManualOpenResult::NoViewer;
    case 4: return ManualOpenResult::ViewerFailed;
    default:
        // Only the unmapped exit codes write code; every other result leaves it as the caller set
        // it.
        code = process.exitCode();
        return ManualOpenResult::Other;
    }
}

bool SystemManualViewer::openText(const QString &path, QString &what)
{
    // what is set before the lookup, so it names the tool even when the start fails.
    what = opener;
    const QString program = QStandardPaths::findExecutable(opener);
    return !program.isEmpty() && QProcess::startDetached(program, {path});
}
