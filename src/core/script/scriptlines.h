// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// A script is one text of single-byte characters (Latin-1, one QChar per
// byte). Only the pair CR LF ends a line; a CR or an LF on its own is a
// character of the line and is sent with it.

// One line of a script and where it lies. Positions are indexes into the
// script, from 0.
struct ScriptLine
{
    QString text;            // the line without its CR LF
    qsizetype start = 0;     // index of the line's first character
    qsizetype next = 0;      // index just past the line and its CR LF
    bool hasLineEnd = false; // false only for a last line without CR LF
};

// The line that begins at index from, which is clamped to 0..script.size().
// At the end of the script the line is empty, next is the script's length
// and there is no line end: callers stop when from reaches the length.
ScriptLine scriptLineAt(const QString &script, qsizetype from);

// All lines of a script: every CR LF ends one (so an empty line between two
// CR LF pairs is a line, and "\r\n" alone is one empty line), and the text
// after the last CR LF is a last line when it is not empty. An empty script
// has no lines. Joining the lines with CR LF, plus a final CR LF when the
// script ends with one, gives the script back.
QStringList splitScriptLines(const QString &script);

// The program-control keywords, in the order in which a line is tested
// against them. None: a text line, sent unchanged.
enum class ScriptKeyword {
    None,
    Prompt,  // "--<PROMPT>"
    Branch,  // "--<BRANCH>"
    Jump,    // "--<JUMP>"
    Loop,    // "--<LOOP>"
    Marker,  // "--<MARKER>"
    Notes,   // "--<NOTES>"
    Input,   // "--<INPUT>"
    Ascii,   // "--<ASCII>"
    Setup,   // "--<SETUP>"
    Board,   // "--<BOARD>"
    Delay,   // "--<DELAY>"
    End,     // "--<END>"
    // Lines that work with what the chip answers.
    Wait,      // "--<WAIT>"
    IfReply,   // "--<IFREPLY>"
    OnTimeout, // "--<ONTIMEOUT>"
    SendReply, // "--<SENDREPLY>"
    ShowReply, // "--<SHOWREPLY>"
};

struct ClassifiedLine
{
    ScriptKeyword keyword = ScriptKeyword::None;
    // The characters after the keyword, unchanged (possibly empty, possibly
    // beginning with a blank). Empty for a text line.
    QString argument;
};

// The keyword with which the line begins, compared without regard to the
// case of ASCII letters (other characters must match exactly). Only the
// line's very start counts: a leading blank, a misspelt tag such as
// "--<XYZ>" or a longer one such as "--<DELAYS>" make a text line. Every
// keyword ends with ">", so none is the beginning of another and the order of
// the tests cannot change the answer.
ClassifiedLine ClassifyLine(const QString &line);
