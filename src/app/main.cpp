// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/commain.h"
#include "ui/main/programfont.h"
#include "ui/main/qtprompts.h"
#include "app/singleinstance.h"
#include "core/boards/boardcatalogue.h"
#include "core/program/globals.h"
#include "core/program/startoptions.h"
#include "core/script/scriptfilenames.h"
#include "serial/devices.h"
#include "serial/processlock.h"
#include "ui/settings/devicechooser.h"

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

// The catalogue row of a board tag; -1 for none.
int boardIndexOf(const QString &tag)
{
    Globals globals;
    globals.Catalogue = buildBoardCatalogue();
    for (int i = 0; i <= globals.LastBoardIndex; ++i)
        if (!globals.Catalogue[i].isSeparator() && globals.Catalogue[i].Tag == tag)
            return i;
    return -1;
}

void bringForward(QWidget &window)
{
    if (!window.isVisible())
        return;
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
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

    // The command line is read before any window exists: a mistake in it
    // is told on standard error, as for any command.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    StartOptions start = parseStartOptions(arguments);
    int boardIndex = -1;
    if (start.error.isEmpty() && !start.board.isEmpty() && (boardIndex = boardIndexOf(start.board)) < 0)
        start.error = QStringLiteral("no board has the tag %1").arg(start.board);
    if (!start.error.isEmpty()) {
        std::fprintf(stderr, "vantor: %s\n", start.error.toLocal8Bit().constData());
        return 2;
    }

    QApplication app(argc, argv);
    nameTheProgram();
    useProgramFont();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dialog/logo.svg")));

    if (start.newWindow) {
        const std::optional<QString> device = DeviceChooser::ask(nullptr, presentDevices());
        if (!device)
            return 0;
        start.port = *device;
    }
    // A window for a device has COM1 fixed to it, as VANTOR_COM1 does.
    if (!start.port.isEmpty())
        qputenv("VANTOR_COM1", start.port.toLocal8Bit());
    const QString device = DeviceChoices::fromEnvironment(1);

    // Before any window exists, a start that has nothing to add ends and has
    // a running window brought forward instead: a plain start while any
    // window runs (the first one comes forward), or a start for a device a
    // window is for or has open. Only a running window stops a start: a lock
    // that cannot be used never keeps the program from starting.
    SingleInstance first;
    const bool isFirst = first.tryAcquire();
    std::unique_ptr<SingleInstance> forDevice;
    const auto endRaising = [](SingleInstance &running) {
        if (!running.raiseRunning())
            std::fprintf(stderr, "Vantor is already running (process %lld); its window could not be brought forward.\n",
                         static_cast<long long>(running.runningPid()));
        return 0;
    };
    if (device.isEmpty()) {
        if (!isFirst)
            return endRaising(first);
    } else {
        forDevice = std::make_unique<SingleInstance>(deviceLockName(QStringLiteral("window"), device));
        if (!forDevice->tryAcquire())
            return endRaising(*forDevice);
        // The first window, on the device it resolves or was given before.
        ProcessLock port(portLockFileName(device));
        if (!isFirst && port.findHolder() != 0 && port.holderPid() == first.runningPid())
            return endRaising(first);
    }

    QtPrompts prompts;
    ComMain window(prompts);
    prompts.setParentWidget(&window);
    // Every window after the first says which device it is for.
    if (!isFirst)
        window.setWindowTitle(window.windowTitle() + QStringLiteral(" - ") + deviceShortName(device));
    // A window still being built is shown by its own start-up; once it is
    // up, a later start brings it forward, out of the task bar if need be.
    for (SingleInstance *instance : {&first, forDevice.get()}) {
        if (!instance)
            continue;
        QObject::connect(instance, &SingleInstance::raiseRequested, &window, [&window] { bringForward(window); });
        instance->listen();
    }

    // The script names one file. A bare name is looked up in the program's
    // folder; a name that exists relative to the current folder (as a shell
    // user types it) is made absolute first.
    QString commandLine = start.script;
    const QString bare = unquotedFileName(commandLine).trimmed();
    if (!bare.isEmpty() && QFileInfo(bare).isRelative() && QFileInfo(bare).isFile())
        commandLine = QFileInfo(bare).absoluteFilePath();
    window.MDIForm_Load(commandLine, QApplication::applicationDirPath(), boardIndex);
    // Closed while start-up waited (for the script to load, or for its
    // question): there is nothing left to run.
    if (window.isUnloaded())
        return 0;
    return app.exec();
}
