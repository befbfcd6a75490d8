// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

enum class ExpandMode {
    // "--<ASCII>": "<n>" is the character with decimal code n, "[h]" the one
    // with hexadecimal code h.
    Ascii,
    // "--<INPUT>": "<prompt>" is replaced by the user's answer to an input box
    // titled "Script Input"; square brackets are ordinary text.
    Input,
};

// Asks the user: receives the prompt and the title, returns the typed text,
// or an empty text when the user cancels.
using AskFunction = std::function<QString(const QString &prompt, const QString &title)>;

// Expands the codes embedded in the argument of an "--<ASCII>" or
// "--<INPUT>" line and returns the text to send.
//
// The argument is scanned once from left to right; text outside codes passes
// unchanged, blanks included, and what a code gives is never scanned again.
// An angle code is "<" up to the next ">", a square code "[" up to the next
// "]"; a "<" or "[" met inside a code that is still open ends that code as
// plain text and starts a new one. A code never closed before the end is
// sent as written.
//
// Ascii mode: the inner text of an angle code is read with scriptInt(), that
// of a square code with scriptHexInt(); a value from 0 to 255 gives the
// character with that code (so empty brackets give code 0), any other value
// the text "<invalid>" or "[invalid]". ask is not used.
// Input mode: every angle code, whatever it holds, calls ask once with its
// inner text as prompt and "Script Input" as title, and the answer takes the
// code's place; a cancelled question leaves nothing in its place. Without an
// ask function every question counts as cancelled.
//
// afterCharacter, when given, runs after each character of the argument, so
// that the caller can let window events run during a long line. The argument
// is taken by value: whatever those events change, the expansion works on the
// text it was given.
QString ExpandCodes(QString argument, ExpandMode mode, const AskFunction &ask = {},
                    const std::function<void()> &afterCharacter = {});
