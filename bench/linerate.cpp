// SPDX-License-Identifier: GPL-3.0-or-later
// A script download as users run it: the real program on an X display sends
// a 1,000-line script to the chip simulator, which reads at 9600 baud as a
// board does. The figure is the time from the first byte to the last
// against the line's own limit (bytes x 10 bits / 9600), beside cat writing
// the same bytes to the same kind of simulator in the same run. Run under
// xvfb-run; needs xdotool to answer the question about the loaded script.
//
//   bench_linerate VANTOR VANTOR_SIM [runs]

#include "benchtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Baud = 9600;
constexpr int Lines = 1000;
constexpr int TimeoutMs = 120000;

struct Run
{
    double seconds = 0;    // first byte to last, at the simulator
    double cpuSeconds = -1; // the sender's CPU over that time (-1: not measured)
};

class Simulator
{
public:
    Simulator(const QString &sim, const QDir &dir)
        : m_log(dir.filePath(QStringLiteral("wire"))), m_link(dir.filePath(QStringLiteral("com1")))
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(sim, {QStringLiteral("--board"), QStringLiteral("Custom"), QStringLiteral("--log"), m_log,
                              QStringLiteral("--link"), m_link});
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo(m_link).isSymLink() && clock.elapsed() < 10000)
            QThread::msleep(10);
    }
    ~Simulator()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }
    QString device() const { return m_link; }

    // Watches the log until it holds size bytes; the time between the first
    // byte and the last, and the sender's CPU meanwhile.
    Run measure(qint64 size, qint64 senderPid) const
    {
        Run run;
        QElapsedTimer wait;
        wait.start();
        while (QFileInfo(m_log).size() == 0 && wait.elapsed() < TimeoutMs)
            QThread::usleep(500);
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = senderPid > 0 ? processCpu(senderPid) : -1;
        while (QFileInfo(m_log).size() < size && wait.elapsed() < TimeoutMs)
            QThread::usleep(500);
        run.seconds = double(clock.nsecsElapsed()) / 1e9;
        if (cpuStart >= 0)
            run.cpuSeconds = processCpu(senderPid) - cpuStart;
        if (QFileInfo(m_log).size() < size)
            run.seconds = -1;
        return run;
    }

private:
    QString m_log;
    QString m_link;
    QProcess m_process;
};

Run downloadWithVantor(const QString &vantor, const QString &sim, const QByteArray &script, qint64 wireSize)
{
    QTemporaryDir dir;
    const QString scriptFile = writeFile(dir, QStringLiteral("lines.scp"), script);
    if (scriptFile.isEmpty())
        return {-1};
    Simulator simulator(sim, QDir(dir.path()));

    QProcess program;
    startVantorWithScript(program, vantor, dir, simulator.device(), scriptFile);
    const Run run = simulator.measure(wireSize, program.processId());
    program.kill();
    program.waitForFinished();
    return run;
}

Run writeWithCat(const QString &sim, const QByteArray &wire)
{
    QTemporaryDir dir;
    const QString wireFile = writeFile(dir, QStringLiteral("lines.wire"), wire);
    if (wireFile.isEmpty())
        return {-1};
    Simulator simulator(sim, QDir(dir.path()));
    Run run;
    run.seconds = -1;
    if (!runTool(QStringLiteral("stty"), {QStringLiteral("-F"), simulator.device(), QString::number(Baud), QStringLiteral("raw"),
                                          QStringLiteral("-echo")}))
        return run;
    QProcess cat;
    cat.setStandardInputFile(wireFile);
    cat.setStandardOutputFile(simulator.device());
    cat.start(QStringLiteral("cat"), {});
    run = simulator.measure(wire.size(), cat.processId());
    cat.waitForFinished(TimeoutMs);
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_linerate VANTOR VANTOR_SIM [runs]\n");
        return 2;
    }
    if (!haveXdotool("bench_linerate"))
        return 1;
    const QString vantor = QString::fromLocal8Bit(argv[1]);
    const QString sim = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 3;

    QByteArray script;
    QByteArray wire;
    for (int i = 1; i <= Lines; ++i) {
        // 32 bytes a line on the wire: 32 KB in all, more than a
        // pseudo-terminal buffers (about 20 KB), so the program must keep
        // up with the line to the end rather than hand everything over at once.
        const QByteArray line = "line " + QByteArray::number(i).rightJustified(5, '0') + " set 0123456789abcdef";
        script += line + "\r\n";
        wire += line + "\r";
    }
    const double limit = double(wire.size()) * 10 / Baud;

    std::vector<double> vantorTimes, catTimes, vantorCpu;
    for (int r = 0; r < runs; ++r) {
        const Run v = downloadWithVantor(vantor, sim, script, wire.size());
        const Run c = writeWithCat(sim, wire);
        if (v.seconds < 0 || c.seconds < 0) {
            std::fprintf(stderr, "run %d did not complete (vantor %.2f s, cat %.2f s)\n", r + 1, v.seconds, c.seconds);
            return 1;
        }
        vantorTimes.push_back(v.seconds);
        catTimes.push_back(c.seconds);
        vantorCpu.push_back(v.cpuSeconds);
    }
    const double v = median(vantorTimes);
    const double c = median(catTimes);
    std::printf("%-34s %12.2f   line limit %.2f s (%lld bytes x 10 / %d)\n", "1,000-line download at 9600, s",
                v, limit, static_cast<long long>(wire.size()), Baud);
    std::printf("%-34s %12.3f   within 10 %% (%s)\n", "  against the line limit", v / limit,
                v / limit <= 1.10 ? "met" : "MISSED");
    std::printf("%-34s %12.2f   (%.3f of the limit)\n", "  cat, same bytes, same simulator", c, c / limit);
    std::printf("%-34s %12.2f\n", "  Vantor CPU over the download, s", median(vantorCpu));
    return 0;
}
