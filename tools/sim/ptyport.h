// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

// The simulator's end of a pseudo-terminal pair: it keeps the master and
// offers the slave device to a terminal program, which may open and close
// it as often as it likes. The line is raw both ways (bytes pass unchanged).
//
// While nobody holds the slave open, reads from the master fail with EIO;
// the port then polls until a program opens the slave again, never gives
// up. Answers written while nobody listens are lost, as on a real line, and
// whatever was left unread when the last program closed the slave is
// thrown away, so that the next program does not read a stale answer.
//
// A real board takes bytes no faster than its line carries them (10 bits a
// byte at the baud rate), so the port reads at the rate the terminal
// program set on the line, and the program meets the same flow control as
// with a real board: its writes wait while the board catches up.
class PtyPort : public QObject
{
    Q_OBJECT
public:
    enum class Pace {
        LineRate, // the rate the terminal program set (the default)
        Fixed,    // a rate given to setPace, whatever the program set
        Unpaced,  // as fast as the program writes
    };

    explicit PtyPort(QObject *parent = nullptr);
    ~PtyPort() override;

    void setPace(Pace pace, int baud = 0);

    // Creates the pair. False with *error set when the system refuses.
    bool open(QString *error);
    QString slavePath() const { return m_slavePath; }

    // Sends bytes to the terminal program. Never blocks; output the
    // program does not read is held up to a limit, beyond which it is lost
    // (with a note), like an overrun on a real line.
    void write(const QByteArray &bytes);

signals:
    void received(const QByteArray &bytes);
    // Connection changes and losses, for the console.
    void note(const QString &text);

private:
    void readMaster();
    qsizetype readAllowance(qsizetype wanted);
    void waitForLine();
    double bytesPerSecond() const;
    void writePending();
    void setConnected(bool connected);
    void discardStaleInput();

    static constexpr qsizetype MaxPending = 64 * 1024;
    static constexpr int PollIntervalMs = 50;

    int m_master = -1;
    QString m_slavePath;
    bool m_connected = false;
    QByteArray m_pending;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QTimer *m_pollTimer = nullptr;

    Pace m_pace = Pace::LineRate;
    int m_fixedBaud = 0;
    double m_credit = 0;      // bytes the line has carried and the board not yet read
    QElapsedTimer m_paceClock;
    QTimer *m_paceTimer = nullptr;
};
