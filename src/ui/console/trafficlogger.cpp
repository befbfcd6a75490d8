// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/console/trafficlogger.h"

#include "core/program/prompts.h"
#include "serial/trafficlog.h"
#include "session/portsession.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The caption of the save dialog and of every message box shown here.
const QString Title = QStringLiteral("Traffic Log");

} // namespace

TrafficLogger::TrafficLogger(PortSession &session, Prompts &prompts, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_log(session.trafficLog())
    , m_prompts(prompts)
{
    // Emitted when the log stops by itself; onFailed refreshes the status text and warns the user.
    connect(&m_log, &TrafficLog::failed, this, &TrafficLogger::onFailed);
}

bool TrafficLogger::isRunning() const
{
    return m_log.isRunning();
}

QString TrafficLogger::stateText() const
{
    // Only the file name is shown, not its folder.
    return m_log.isRunning() ? QStringLiteral("Log: ") + QFileInfo(m_log.path()).fileName() : QString();
}

QString TrafficLogger::logFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With no documents location known, the home folder is used instead.
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString TrafficLogger::proposedFileName()
{
    // The quoted parts are literal text, so only the date and time vary; logs started in different
    // seconds get different names.
    return QDateTime::currentDateTime().toString(QStringLiteral("'vantor-'yyyy-MM-dd-HHmmss'.log'"));
}

void TrafficLogger::toggleFromMenu()
{
    // A running log is stopped instead, so the one menu item both starts and stops.
    if (m_log.isRunning()) {
        stop();
        return;
    }
    Prompts::FileRequest request;
    request.save = true;
    request.title = Title;
    request.folder = logFolder();
    request.fileName = proposedFileName();
    request.filters = {QStringLiteral("Log Files (*.log)"), QStringLiteral("All Files (*)")};
    request.confirmOverwrite = true;
    const Prompts::FileAnswer answer = m_prompts.fileDialog(request);
    // A cancelled dialog starts nothing and emits no state change.
    if (!answer.accepted || answer.path.isEmpty())
        return;
    // Replace is used because the dialog has already asked before overwriting.
    started(m_log.start(answer.path, TrafficLog::Mode::Replace, about()));
}

void TrafficLogger::setFromScript(const QString &value)
{
    // " off " stops the log as "OFF" does; any other value is taken as the log's file name.
    if (value.trimmed().compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0) {
        stop();
        return;
    }
    started(m_log.startScriptLog(value, about()));
}

void TrafficLogger::started(bool ok)
{
    // stateChanged is emitted whether or not the start succeeded, so the status bar and menu check
    // follow the log's real state.
    if (!ok)
        m_prompts.messageBox(m_log.errorString(), Prompts::Buttons::OK, Prompts::Icon::Critical, Title);
    emit stateChanged(stateText());
}

void TrafficLogger::stop()
{
    // Stopping a log that is not running emits nothing.
    if (!m_log.isRunning())
        return;
    m_log.stop();
    emit stateChanged(stateText());
}

void TrafficLogger::onFailed(const QString &reason, bool fileKept)
{
    // Emitted before the modal warning, so the foot of the window already shows the log stopped
    // while the box waits.
    emit stateChanged(stateText());
    m_prompts.messageBox(reason
                             + (fileKept ? QStringLiteral(" The windows go on; what the log holds so far is kept.")
                                         : QStringLiteral(" The windows go on.")),
                         Prompts::Buttons::OK, Prompts::Icon::Warning, Title);
}

QString TrafficLogger::about() const
{
    return m_session.deviceState();
}
