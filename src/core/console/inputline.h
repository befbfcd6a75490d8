// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <Qt>

// The input line's rules: the network chip's address prefix, the control
// chords and what ends a line. One character is one byte (Latin-1).

// "W" and the address when a new line begins and an address is selected
// (any address text but "None"); empty otherwise.
QString addressPrefix(const QString &addressText, bool atLineStart);

// What one send of the input line puts on the wire, what the transmit window
// echoes for it, and whether a new line begins after it.
struct LineSend
{
    QString wire;
    QString echo;
    bool atLineStart = false;
};

// Ctrl + a letter A..Z: the prefix and the control code (letter - 64),
// echoed as prefix + "<ctrl-A>"; the line goes on. Ctrl + Enter: the prefix
// and a carriage return, echoed as prefix + "<cr>"; a new line begins.
// key is a Qt key code (Qt::Key_A to Qt::Key_Z, Qt::Key_Return, Qt::Key_Enter).
LineSend chordSend(int key, const QString &prefix);

// What follows a line sent with Enter: with auto CR a carriage return,
// echoed as "<cr>", and a new line begins; without, nothing, and the next
// line continues this one on the wire.
LineSend lineEnding(bool autoCR);

// What a key going down in the input line does.
enum class InputKey {
    CopySelection, // Ctrl+Shift+C: the terminal convention, nothing is sent
    Paste,         // Ctrl+Shift+V, Shift+Insert
    SendLine,      // Enter or keypad Enter without Ctrl
    PassOn,        // Esc: the line edit gets it (the key preview has acted)
    Swallow,       // Tab and Backtab stay out of the line
    RecallOlder,   // Up: the line sent before the one shown
    RecallNewer,   // Down: the line sent after the one shown, then the line being typed
    Edit,          // moving and editing keys without text: the line edit does them
    EditTyped,     // editing keys with a control character (Backspace): the same, and a stop request ends
    Refuse,        // a character beyond Latin-1, which one byte cannot carry
    Chord,         // Ctrl + a letter or Enter: starts the line, sent when the key comes up
    Character,     // an ordinary character: starts the line and goes into it
    CtrlCharacter, // another Ctrl combination with a character: starts the line, stays out of it
};

// key and modifiers as the key event gives them (the keypad modifier is
// ignored); text is the event's text.
InputKey classifyInputKey(int key, Qt::KeyboardModifiers modifiers, QStringView text);

// True for Qt::Key_Return and Qt::Key_Enter.
bool isEnterKey(int key);
// True for Qt::Key_A to Qt::Key_Z.
bool isLetterKey(int key);

// The first character that does not fit one byte; a null QChar when all do.
QChar firstBeyondLatin1(QStringView text);
