// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The communication settings as the Edit menu's setup block writes them.
struct SetupValues
{
    QString port, baud, parity, dataBits, stopBits; // selected list texts; empty when none
    int cts = 0;      // check-box states: 0 clear, 1 ticked, 2 greyed (greyed counts as ticked)
    int dtr = 0;
    QString rcvBuffer; // captions as shown
    QString xmtBuffer;
    int rcvNull = 0;
    QString delay;
    bool autoCR = true;
    QString address;
};

// The text a program-control item of the Edit menu inserts (before line ends
// are added), and what is selected in it afterwards.
struct ControlText
{
    QString text;
    // The sample is text.mid(caret, sampleLength): the ready-made argument the
    // user is meant to replace, left selected so that typing replaces it. The
    // keyword and any labels come before it. A control without a sample has
    // sampleLength 0 and the caret at the end of its text.
    qsizetype caret = 0;
    qsizetype sampleLength = 0;
};

// For item index (1 to 24) with its menu caption. boardTag is the board
// chosen in the menu, empty when none has been. Items 0 and the separators
// insert nothing (an empty text).
ControlText programControlText(int index, const QString &caption, const QString &boardTag,
                               const SetupValues &setup);

// The nineteen "--<setup>" and "--<notes>" lines of the current settings,
// each ended by CR LF.
QString setupBlock(const SetupValues &setup);

// Where a control goes in the script: the text that replaces the selection
// (with the line ends added so the control stands on a line of its own) and
// the selection to make afterwards (script positions). That selection is the
// control's sample, or an empty one at its caret, and never holds a line end:
// typing over it must not join the control to the line that follows.
struct Insertion
{
    QString text;
    qsizetype selStart = 0;
    qsizetype selLength = 0;
};

// script: the whole script; selStart, selLength: the current selection (or
// caret when the length is 0).
Insertion placeControl(const QString &script, qsizetype selStart, qsizetype selLength, const ControlText &control);
