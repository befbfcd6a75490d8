#include "ui/main/commain.h"
#include "ui/main/programfont.h"
#include "ui/main/qtprompts.h"
#include "app/singleinstance.h"
#include "core/script/scriptfilenames.h"
#include "serial/devices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>

#include <csignal>
#include <malloc.h>
#include <cstdio>
#include <cstring>

namespace {

void nameTheProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quellith"));
}

// `vantor --print-device`: the device COM1 has (VANTOR_COM1, else the
// device chosen in the settings), on one line of standard output; exit
// status 0. With none the line is empty and the status 1: the program then
// takes the first adapter present when it opens the port. Needs no display
// and leaves a running copy alone (no lock is taken).
int printDevice(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    nameTheProgram();
    QString device = DeviceChoices::fromEnvironment(1);
    if (device.isEmpty())
        device = DeviceChoices::chosen(1);
    // A line that could not be written tells nothing: status 1, as for none.
    const bool written = std::printf("%s\n", device.toLocal8Bit().constData()) >= 0 && std::fflush(stdout) == 0;
    return written && !device.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // One heap for every thread, grown 8 MB at a time: the traffic log's
    // megabyte buffers are filled on the window's thread and freed on the
    // log's, which with a heap per thread costs fresh pages for each.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TOP_PAD, 8 << 20);
    // Checked before any window exists: scripts/run asks this without a
    // display, and a copy already running must not be brought forward.
    if (argc == 2 && std::strcmp(argv[1], "--print-device") == 0)
        return printDevice(argc, argv);

    // A save or a traffic log beyond a file size limit must fail like a
    // full disk (the write returns EFBIG and says so), not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Likewise a traffic log the user put on a pipe whose reader went away
    // (EPIPE).
    std::signal(SIGPIPE, SIG_IGN);

    QApplication app(argc, argv);
    nameTheProgram();
    useProgramFont();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dialog/logo.svg")));

    // A second copy ends here, before it has created any window, and has the
    // running one brought forward instead. Only a running copy stops a start:
    // a lock that cannot be used never keeps the program from starting.
    SingleInstance instance;
    if (!instance.tryAcquire()) {
        if (!instance.raiseRunning())
            std::fprintf(stderr, "Vantor is already running (process %lld); its window could not be brought forward.\n",
                         static_cast<long long>(instance.runningPid()));
        return 0;
    }

    QtPrompts prompts;
    ComMain window(prompts);
    prompts.setParentWidget(&window);

    // A window still being built is shown by its own start-up; once it is
    // up, a second start brings it forward, out of the task bar if need be.
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window] {
        if (!window.isVisible())
            return;
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.raise();
        window.activateWindow();
    });
    instance.listen();

    // The whole argument text names one script file. A bare name is looked
    // up in the program's folder; a name that exists relative to the current
    // folder (as a shell user types it) is made absolute first.
    QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    const QString bare = unquotedFileName(commandLine).trimmed();
    if (!bare.isEmpty() && QFileInfo(bare).isRelative() && QFileInfo(bare).isFile())
        commandLine = QFileInfo(bare).absoluteFilePath();
    window.MDIForm_Load(commandLine, QApplication::applicationDirPath());
    // Closed while start-up waited (for the script to load, or for its
    // question): there is nothing left to run.
    if (window.isUnloaded())
        return 0;
    return app.exec();
}
