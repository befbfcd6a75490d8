// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// How the console shows bytes as text, and how its two windows keep within
// their size limit (ConsoleBoxMaxLength, or LongHistoryLength when the
// user keeps a longer history). One character is one byte (Latin-1) throughout.

// The transmit window's maximum text length, and the receive window's.
inline constexpr int ConsoleBoxMaxLength = 8192;
// The same with the longer history the user may ask for.
inline constexpr int LongHistoryLength = 1 << 20;

// Transmit-window rendering of a text that is not exactly the line end:
// 0 -> "<0>", 1..31 -> "<n>", 129..160 -> "<n>", everything else (128
// included) as itself.
QString renderSent(const QString &text);

// How a received byte shows as text, wherever received bytes are shown
// (the receive window, a run's standard output): 0..31 and 128..159 as
// "<n>", every other byte as itself (127 and 160..255 included). Where a
// line ends is each place's own (see below).
QStringView receivedByteText(uchar byte);

// Receive-window rendering, appended to out byte by byte: each byte as
// receivedByteText(), 13 ("<13>") also followed by CR LF.
void appendReceived(QString &out, uchar byte);
// The same for a run of bytes, at once.
void appendReceived(QString &out, const char *bytes, qsizetype count);

// Rendering for standard output, as lines: a CR, a LF or a CR LF each end a
// line ("\n"), every other byte shows as receivedByteText(). lastWasCr
// carries whether the last byte rendered was a CR, so that a CR LF split
// between two runs ends one line: pass the same flag for every run of one
// stream (false before the first).
void appendReceivedLines(QString &out, QByteArrayView bytes, bool &lastWasCr);

// "Copy as Text" of the receive window: the characters from..to of the
// window's text (as shown: a CR shows as "<13>" followed by a real line
// break) with the marks of the line ends turned back into line breaks
// ("\n"): "<13>" (the line break the window shows after it included),
// "<10>", and "<13>" then "<10>" as one. A line break the window shows
// without a "<13>" (the arrival times view has them) stays one line break.
// Every other "<n>" mark stays as shown. The window renders a received CR
// and the four characters "<13>" alike; they are both read as a CR. The
// text before from tells whether a "<10>" at from is the second half of a
// CR LF that ended a line before the copied part, which then adds none.
QString copiedAsText(QStringView window, qsizetype from, qsizetype to);

// The text a window keeps before an append of n characters, for a window
// holding text. The transmit window with the per-character delay on and the
// receive window for appends under 26 characters cut to 80 % at once (they
// grow in small steps); otherwise just enough is cut for the new text.
// A window with the longer history (maxLength above ConsoleBoxMaxLength)
// is cut to four fifths of maxLength, the new text included, whatever it is.
// needsTrim tells whether an append of n characters to a window holding
// length characters cuts it first.
bool needsTrim(qsizetype length, qsizetype n, qsizetype maxLength = ConsoleBoxMaxLength);
QString trimmedSendBox(const QString &text, qsizetype n, bool delayOn, qsizetype maxLength = ConsoleBoxMaxLength);
QString trimmedReadBox(const QString &text, qsizetype n, qsizetype maxLength = ConsoleBoxMaxLength);
// The same as a count, for a window that cuts its text in place: how many
// of its newest characters stay after "... ", or one of these two.
inline constexpr qsizetype WindowUntouched = -1; // no cut
inline constexpr qsizetype WindowEmptied = -2;   // all goes, "... " too
qsizetype keptInSendBox(qsizetype length, qsizetype n, bool delayOn, qsizetype maxLength = ConsoleBoxMaxLength);
qsizetype keptInReadBox(qsizetype length, qsizetype n, qsizetype maxLength = ConsoleBoxMaxLength);

// A single append longer than the window can hold keeps only its newest
// part, marked with "... ", so a window never grows past its limit by much.
QString clippedAppend(const QString &data, qsizetype maxLength = ConsoleBoxMaxLength);

// A received run renders to at least one character a byte, so from
// ConsoleBoxMaxLength bytes on clippedAppend keeps only the rendering of its
// last bytes. firstShownReceivedByte gives the first byte of a run of count
// bytes worth rendering (0: all of them); clippedReceived turns the
// rendering from there on into exactly what clippedAppend would keep of the
// whole run's.
qsizetype firstShownReceivedByte(qsizetype count, qsizetype maxLength = ConsoleBoxMaxLength);
QString clippedReceived(const QString &renderedFromFirstShown, qsizetype maxLength = ConsoleBoxMaxLength);
