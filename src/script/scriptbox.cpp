/*
 * ScriptBox keeps the script in the editor in its display form (scriptToDisplay) and turns it back
 * with displayToScript. Every accessor reads the document again and maps cursor positions through
 * scriptPosition or displayPosition, so callers see script positions in which each line break
 * counts two.
 */
#include "script/scriptbox.h"

#include "script/scriptdisplay.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

ScriptBox::ScriptBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

QString ScriptBox::scriptText() const
{
    // toRawText gives block breaks as U+2029, which displayToScript turns into CR LF like '\n'.
    return displayToScript(document()->toRawText());
}

void ScriptBox::setScriptText(const QString &text)
{
    setPlainText(scriptToDisplay(text));
}

qsizetype ScriptBox::selStart() const
{
    return scriptPosition(document()->toRawText(), textCursor().selectionStart());
}

qsizetype ScriptBox::selLength() const
{
    const QString raw = document()->toRawText();
    const QTextCursor c = textCursor();
    // A difference of script positions, so a selected break counts two: display "ab\ncd" selected
    // from 1 to 4 gives 5 - 1 = 4.
    return scriptPosition(raw, c.selectionEnd()) - scriptPosition(raw, c.selectionStart());
}

QString ScriptBox::selectedScript() const
{
    const QTextCursor c = textCursor();
    const QString raw = document()->toRawText();
    return displayToScript(raw.mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
}

void ScriptBox::selectScript(qsizetype start, qsizetype length)
{
    const QString script = scriptText();
    QTextCursor c(document());
    // A start that falls between CR and LF lands before the break.
    c.setPosition(int(displayPosition(script, start)));
    c.setPosition(int(displayPosition(script, start + length)), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void ScriptBox::replaceSelection(const QString &text)
{
    QTextCursor c = textCursor();
    // Converted first, so CR LF becomes a block break and control bytes become pictures.
    c.insertText(scriptToDisplay(text));
    setTextCursor(c);
}
