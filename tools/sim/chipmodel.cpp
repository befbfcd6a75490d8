// SPDX-License-Identifier: GPL-3.0-or-later
#include "chipmodel.h"

ChipModel::ChipModel(QString name)
    : m_name(std::move(name))
{
}

ChipModel::~ChipModel() = default;

void ChipModel::setOutlets(AnswerSink answers, NoteSink notes)
{
    m_answers = std::move(answers);
    m_notes = std::move(notes);
}

QString ChipModel::visible(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 31 || (c >= 127 && c <= 159))
            text += QLatin1Char('<') + QString::number(c) + QLatin1Char('>');
        else
            text += QChar(c); // Latin-1: one byte is one character
    }
    return text;
}

void ChipModel::answer(Route route, const QByteArray &bytes) const
{
    if (m_answers && !bytes.isEmpty())
        m_answers(route, bytes);
}

void ChipModel::note(const QString &text) const
{
    if (m_notes)
        m_notes(QLatin1Char('[') + m_name + QLatin1String("] ") + text);
}

void ChipModel::passNote(const QString &line) const
{
    if (m_notes)
        m_notes(line);
}

bool ChipModel::collectLine(char c, QByteArray &line) const
{
    if (c == '\r') {
        // A line that did not fit is refused whole rather than acted on cut short.
        if (line.size() > MaxLineLength) {
            note(QStringLiteral("command line longer than %1 characters ignored").arg(MaxLineLength));
            line.clear();
        }
        return true;
    }
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f)
        return false;
    // One character past the limit is kept as the mark of an overlong line.
    if (line.size() <= MaxLineLength)
        line.append(c);
    return false;
}
