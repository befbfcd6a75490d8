#pragma once

#include "core/program/prompts.h"
#include "core/script/replybuffer.h"
#include "core/script/scripthost.h"

#include <QObject>
#include <QQueue>
#include <QString>
#include <QTextStream>

class SerialLink;
struct Globals;

// The answers of a run without a window, in order: to questions ("OK",
// "Cancel", "Yes", "No", any case) and to inputs and loop counts (the text
// as it stands). A question with no answer left, or an answer its buttons
// do not offer, is a failure: the run stops and says why, never waits.
// Messages with OK alone are printed; a warning among them fails the run.
class AnswerPrompts : public Prompts
{
public:
    AnswerPrompts(Globals &globals, QTextStream &out);

    QQueue<QString> answers;
    QString failure; // why the run stopped; empty while all went well

    Answer messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText = {}) override;
    FileAnswer fileDialog(const FileRequest &request) override;

private:
    bool take(const QString &asked, QString &answer);

    Globals &m_g;
    QTextStream &m_out;
};

// The port as a script sees it in a run without a window: lines go out with
// a carriage return, and everything sent and received is printed as it
// happens ("> " before a line sent; what comes in as it comes).
class HeadlessHost : public QObject, public ScriptHost
{
    Q_OBJECT
public:
    HeadlessHost(Globals &globals, SerialLink &link, QTextStream &out, QObject *parent = nullptr);

    // Opens the port with the current board's settings; false with the
    // reason in openError().
    bool openPort();
    QString openError() const { return m_openError; }
    // A write or an open failed during the run.
    QString failure() const { return m_failure; }

    void sendLine(const QString &line) override;
    void waitTicks(double n) override;
    bool waitBusy() const override { return false; }
    void doEvents() override;
    void selectBoard(int index) override;
    void selectAddress(const QString &text) override { Q_UNUSED(text); } // script lines carry no prefix
    void setAutoCR(bool on) override { m_autoCR = on; }
    void setCharacterDelay(const QString &caption) override { Q_UNUSED(caption); }
    void setReceiveBuffer(const QString &caption) override { Q_UNUSED(caption); }
    void setTransmitBuffer(const QString &caption) override { Q_UNUSED(caption); }
    void setReceiveNulls(bool on) override { m_keepNulls = on; }
    void closeCom() override;
    void updateComInfo() override {}
    QString reply() const override;
    WaitResult waitForReply(const QString &text, qint64 timeoutMs) override;

private:
    bool ensureOpen();
    void printLine(const QString &text);
    void takeReceived();
    void printReceived(const QByteArray &bytes);

    Globals &m_g;
    SerialLink &m_link;
    QTextStream &m_out;
    int m_board = 0;
    bool m_autoCR = true;
    bool m_keepNulls = false;
    QString m_openError;
    QString m_failure;
    ReplyBuffer m_reply;
    bool m_atLineStart = true; // the output is at the start of a line
    bool m_lastWasCr = false;  // the last byte received was a carriage return
};
