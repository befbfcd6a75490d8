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
// are added), and how much of it comes before the caret afterwards.
struct ControlText
{
    QString text;
    qsizetype caret = 0;
};

// For item index (1 to 16) with its menu caption. boardTag is the board
// chosen in the menu, empty when none has been. Items 0 and the separators
// insert nothing (an empty text).
ControlText programControlText(int index, const QString &caption, const QString &boardTag,
                               const SetupValues &setup);

// The nineteen "--<setup>" and "--<notes>" lines of the current settings,
// each ended by CR LF.
QString setupBlock(const SetupValues &setup);

// Where a control goes in the script: the text that replaces the selection
// (with the line ends added so the control stands on a line of its own) and
// the selection to make afterwards (script positions).
struct Insertion
{
    QString text;
    qsizetype selStart = 0;
    qsizetype selLength = 0;
};

// script: the whole script; selStart, selLength: the current selection (or
// caret when the length is 0).
Insertion placeControl(const QString &script, qsizetype selStart, qsizetype selLength, const ControlText &control);
