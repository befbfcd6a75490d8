// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// A chip on the simulated board. It takes the bytes that reach its serial
// input and reacts through two outlets: answers (bytes back towards the host)
// and notes for the simulator's own console (LEDs, display contents, what was
// ignored). Models are line-oriented and small on purpose: they show what a
// user following a board's test steps would see, nothing more.
class ChipModel
{
public:
    // Where an answer leaves the chip. A stepper chip answers on its own
    // serial line, or (mode bit 0) hands the answer to the network chip's
    // parallel port. Which of the two is wired to the host is the board's
    // business, not the chip's.
    enum class Route { Serial, Parallel };
    using AnswerSink = std::function<void(Route, const QByteArray &)>;
    // Receives whole lines, already tagged with the chip's name.
    using NoteSink = std::function<void(const QString &)>;

    // Every answer a chip makes ends with a carriage return alone: that is
    // the chips' own line end, and a terminal shows it as one line break.
    static constexpr char AnswerEnd = '\r';
    // Longest command line a chip keeps; the rest of a longer line is lost,
    // as in the chips' small input buffers.
    static constexpr int MaxLineLength = 80;

    virtual ~ChipModel();
    ChipModel(const ChipModel &) = delete;
    ChipModel &operator=(const ChipModel &) = delete;

    const QString &name() const { return m_name; }
    void setOutlets(AnswerSink answers, NoteSink notes);

    // Takes any bytes in any amount; never fails.
    virtual void receive(QByteArrayView bytes) = 0;

    // Control codes (0-31, 127-159) as "<n>", so that a note stays one
    // printable line whatever arrived; other bytes as Latin-1 characters.
    static QString visible(QByteArrayView bytes);

protected:
    explicit ChipModel(QString name);

    void answer(Route route, const QByteArray &bytes) const;
    void note(const QString &text) const;
    // Passes on a note line that another chip has already tagged.
    void passNote(const QString &line) const;

    // Adds one byte to a command line being typed. Returns true when a
    // carriage return completes the line (then empty if it was too long to
    // keep); line feeds and other control codes are dropped.
    bool collectLine(char c, QByteArray &line) const;

private:
    QString m_name;
    AnswerSink m_answers;
    NoteSink m_notes;
};
