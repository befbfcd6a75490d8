// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windows/scriptbox.h"

#include "core/script/scriptdisplay.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

ScriptBox::ScriptBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // Without wrapping, each line of the script stays on one line of the box.
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

QString ScriptBox::scriptText() const
{
    // toRawText keeps the characters as stored, with U+2029 between blocks, and displayToScript
    // maps that display form back to the script.
    return displayToScript(document()->toRawText());
}

bool ScriptBox::isScriptEmpty() const
{
    // Asks the document directly, without building the whole text as a string.
    return document()->isEmpty();
}

void ScriptBox::setScriptText(const QString &text)
{
    // setPlainText puts the cursor at the start and drops the undo steps.
    setPlainText(scriptToDisplay(text));
}

bool ScriptBox::setScriptFile(const QByteArray &bytes, bool lfEndsLines,
                              const std::function<bool(qsizetype loaded)> &betweenPieces)
{
    // A piece ends after an LF, so that a CR LF is never cut in two and
    // each piece converts on its own as it would within the whole.
    const auto pieceEnd = [&bytes](qsizetype from) {
        // When no more than PieceBytes remain, the rest is the last piece.
        if (bytes.size() - from <= PieceBytes)
            return bytes.size();
        // The search starts at the piece's last byte, so a piece is at least PieceBytes long. From
        // 0 with PieceBytes 262144 it starts at 262143, and an LF there ends the piece at exactly
        // 262144.
        const qsizetype lf = bytes.indexOf('\n', from + PieceBytes - 1);
        // With no LF further on, everything left goes in one piece.
        return lf < 0 ? bytes.size() : lf + 1;
    };
    const auto piece = [&bytes, lfEndsLines](qsizetype from, qsizetype to) {
        // fromRawData wraps the bytes without copying them; bytes is held by reference for the
        // whole call.
        return scriptFileToDisplay(QByteArray::fromRawData(bytes.constData() + from, to - from), lfEndsLines);
    };

    qsizetype loaded = pieceEnd(0);
    // The first piece replaces the text as any new text does (cursor at the
    // start, undo steps gone); the rest is added at the end without undo
    // steps of its own.
    setPlainText(piece(0, loaded));
    // A file that fits in one piece never calls betweenPieces and never touches the undo setting.
    if (loaded == bytes.size())
        return true;
    QTextDocument *doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    // Appends made with undo off leave no undo steps; the earlier setting is put back after the
    // loop, on both completion and cancel.
    doc->setUndoRedoEnabled(false);
    bool complete = true;
    while (loaded < bytes.size()) {
        // betweenPieces gets the count of bytes already shown, and false stops the load before the
        // next piece.
        if (betweenPieces && !betweenPieces(loaded)) {
            complete = false;
            break;
        }
        const qsizetype to = pieceEnd(loaded);
        // A separate cursor at the end appends without moving the user's cursor, which
        // setPlainText left at the start.
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        end.insertText(piece(loaded, to));
        loaded = to;
    }
    doc->setUndoRedoEnabled(undo);
    if (!complete) {
        // A cancelled load empties the box rather than leaving part of the file.
        setPlainText(QString());
        return false;
    }
    // The appends marked the document as modified; clearing the flag makes the loaded file read as
    // unchanged.
    doc->setModified(false);
    return true;
}

qsizetype ScriptBox::selStart() const
{
    // Cursor positions count display characters, and scriptPosition converts them against the
    // whole raw text, since the two can count differently.
    return scriptPosition(document()->toRawText(), textCursor().selectionStart());
}

qsizetype ScriptBox::selLength() const
{
    const QString raw = document()->toRawText();
    const QTextCursor c = textCursor();
    // The length is the distance between the two converted ends, not the display length of the
    // selection.
    return scriptPosition(raw, c.selectionEnd()) - scriptPosition(raw, c.selectionStart());
}

QString ScriptBox::selectedScript() const
{
    const QTextCursor c = textCursor();
    const QString raw = document()->toRawText();
    // The selected stretch of raw display text is converted on its own.
    return displayToScript(raw.mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
}

void ScriptBox::selectScript(qsizetype start, qsizetype length)
{
    const QString script = scriptText();
    QTextCursor c(document());
    // Script positions are turned into display positions against the whole script: the anchor goes
    // to the start, and KeepAnchor extends the selection to the end.
    c.setPosition(int(displayPosition(script, start)));
    c.setPosition(int(displayPosition(script, start + length)), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void ScriptBox::replaceSelection(const QString &text)
{
    QTextCursor c = textCursor();
    c.insertText(scriptToDisplay(text));
    // After insertText the copy sits just past the new text; setting it back moves the visible
    // cursor there.
    setTextCursor(c);
}

QChar ScriptBox::firstUnsavable(const QString &text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Characters up to 0xFF fit one byte, and the control pictures U+2400 to U+241F and U+2421
        // and the separator U+2029 stand for bytes. The euro sign U+20AC is refused, and so is
        // U+2424.
        const bool picture = (c >= 0x2400 && c < 0x2420) || c == 0x2421;
        if (c > 0xff && !picture && c != 0x2029)
            return ch;
    }
    return QChar();
}

void ScriptBox::refuse(QChar ch)
{
    // The tool tip appears at the bottom-left of the text cursor, mapped to global coordinates.
    QToolTip::showText(mapToGlobal(cursorRect().bottomLeft()),
                       QStringLiteral("\u201C%1\u201D can not be kept in a script file: one byte a character (Latin-1) only.")
                           .arg(ch),
                       this);
}

void ScriptBox::keyPressEvent(QKeyEvent *event)
{
    const QChar bad = firstUnsavable(event->text());
    if (!bad.isNull()) {
        refuse(bad);
        // Accepting without calling the base drops the whole key, with every character it carried.
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ScriptBox::inputMethodEvent(QInputMethodEvent *event)
{
    const QChar bad = firstUnsavable(event->commitString());
    if (!bad.isNull()) {
        refuse(bad);
        // An event with no commit and no preedit goes to the base, so the edit clears whatever the
        // input method was composing.
        QInputMethodEvent dropped(QString(), {});
        QPlainTextEdit::inputMethodEvent(&dropped);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void ScriptBox::insertFromMimeData(const QMimeData *source)
{
    // When the data has text, one refused character drops the whole insert.
    if (source->hasText()) {
        const QChar bad = firstUnsavable(source->text());
        if (!bad.isNull()) {
            refuse(bad);
            return;
        }
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void ScriptBox::setNote(const QString &note, const QString &toolTip)
{
    // An empty note hides and clears the label and gives back the top margin; the label is kept
    // for later notes.
    if (note.isEmpty()) {
        if (m_note) {
            m_note->hide();
            m_note->clear();
            setViewportMargins(0, 0, 0, 0);
        }
        return;
    }
    if (!m_note) {
        // The label is made on first use and uses the tool-tip colours so that it stands apart
        // from the text.
        m_note = new QLabel(this);
        m_note->setAutoFillBackground(true);
        m_note->setBackgroundRole(QPalette::ToolTipBase);
        m_note->setForegroundRole(QPalette::ToolTipText);
        m_note->setContentsMargins(4, 0, 4, 0);
    }
    m_note->setText(note);
    m_note->setToolTip(toolTip);
    // The top viewport margin is the label's height, so the text starts below the strip the label
    // covers.
    setViewportMargins(0, m_note->sizeHint().height(), 0, 0);
    placeNote();
    m_note->show();
}

QString ScriptBox::note() const
{
    return m_note ? m_note->text() : QString();
}

void ScriptBox::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // The label is in no layout, so each resize lays it across the top of contentsRect again.
    placeNote();
}

void ScriptBox::placeNote()
{
    if (!m_note)
        return;
    const QRect inside = contentsRect();
    m_note->setGeometry(inside.left(), inside.top(), inside.width(), m_note->sizeHint().height());
}
