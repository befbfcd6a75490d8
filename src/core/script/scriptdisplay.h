// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The script box shows a script (one character per byte) so that every byte
// survives a load and a save unchanged: CR LF is a line break; a CR or LF on
// its own, and the other control codes except tab, show as their visible
// control pictures (U+2400 block), which map back to the same byte.

QString scriptToDisplay(const QString &script);
// The same for a script file's bytes. lfEndsLines: the file has LF line ends
// (and no CR at all); each LF is then a line break, saved as CR LF.
QString scriptFileToDisplay(const QByteArray &bytes, bool lfEndsLines);
// display: the editor's raw text, paragraphs separated by U+2029 (or "\n").
// Characters beyond Latin-1 (typed or pasted) become "?".
QString displayToScript(const QString &display);

// Script position of a position in the display text (each line break there
// stands for CR LF in the script).
qsizetype scriptPosition(const QString &display, qsizetype displayPos);
// Display position of a position in the script; a position between CR and LF
// goes to the line break.
qsizetype displayPosition(const QString &script, qsizetype scriptPos);
