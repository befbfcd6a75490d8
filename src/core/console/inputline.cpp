// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/console/inputline.h"

QString addressPrefix(const QString &addressText, bool atLineStart)
{
    // The text is compared exactly with "None". An empty addressText therefore gives "W" alone.
    if (addressText == QLatin1String("None") || !atLineStart)
        return QString();
    return QLatin1Char('W') + addressText;
}

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isLetterKey(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_Z;
}

LineSend chordSend(int key, const QString &prefix)
{
    if (isLetterKey(key)) {
        // key - Qt::Key_A maps the letter keys to 'A'..'Z'. Subtracting 64 then gives control
        // codes 1..26: Ctrl+C is 'C' (67), which sends 3.
        const QChar letter(ushort('A' + (key - Qt::Key_A)));
        return {prefix + QChar(ushort(letter.unicode() - 64)),
                prefix + QLatin1String("<ctrl-") + letter + QLatin1Char('>'), false};
    }
    // Every key that is not a letter takes this Ctrl+Enter branch.
    return {prefix + QLatin1Char('\r'), prefix + QLatin1String("<cr>"), true};
}

LineSend lineEnding(bool autoCR)
{
    if (autoCR)
        return {QStringLiteral("\r"), QStringLiteral("<cr>"), true};
    // The default LineSend has an empty wire and echo, and atLineStart is false.
    return {};
}

QChar firstBeyondLatin1(QStringView text)
{
    // Iteration goes by UTF-16 unit, so a character beyond the 16-bit range returns its high
    // surrogate, which is also above 0xff.
    for (const QChar ch : text)
        if (ch.unicode() > 0xff)
            return ch;
    return QChar();
}

InputKey classifyInputKey(int key, Qt::KeyboardModifiers modifiers, QStringView text)
{
    // Keypad Enter counts as Enter, with or without Ctrl.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;

    // Modifiers must match exactly, so Ctrl+Alt+Shift+C is not a copy.
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_C)
        return InputKey::CopySelection;
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_V)
        return InputKey::Paste;
    if (mods == Qt::ShiftModifier && key == Qt::Key_Insert)
        return InputKey::Paste;
    // Only Ctrl is tested here, so Shift+Enter or Alt+Enter also send the line.
    if (isEnterKey(key) && !(mods & Qt::ControlModifier))
        return InputKey::SendLine;

    // Exactly Ctrl with a letter or Enter, decided from the modifiers held as
    // the key goes down.
    const bool chord = mods == Qt::ControlModifier && (isLetterKey(key) || isEnterKey(key));
    if (key == Qt::Key_Escape)
        return InputKey::PassOn;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return InputKey::Swallow;
    if (chord)
        return InputKey::Chord;
    // Up and Down recall only with no modifier; Shift+Up goes on to the text tests below.
    if (mods == Qt::NoModifier && key == Qt::Key_Up)
        return InputKey::RecallOlder;
    if (mods == Qt::NoModifier && key == Qt::Key_Down)
        return InputKey::RecallNewer;
    const ushort code = text.isEmpty() ? 0 : text.at(0).unicode();
    if (text.isEmpty())
        return InputKey::Edit;
    // Backspace, whose text is a control character, lands here rather than among the printable
    // characters.
    if (code < 32 || code == 127)
        return InputKey::EditTyped;
    // Every character of the text is checked, not just the first.
    if (!firstBeyondLatin1(text).isNull())
        return InputKey::Refuse;
    return (mods & Qt::ControlModifier) ? InputKey::CtrlCharacter : InputKey::Character;
}
