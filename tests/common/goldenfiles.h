// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "common/scriptedprompts.h"

// Shared by the golden-file tests of script downloads.

// The file's bytes; empty when it cannot be read.
QByteArray readGoldenFile(const QString &path);
// Bytes as one readable line: \r, \n, \\ and \xHH for the rest outside
// printable ASCII.
QString goldenEscaped(const QByteArray &bytes);
// Reads NAME.answers (one per line: OK, Cancel, Yes, No, or input:TEXT) into
// the prompts' queues; a missing file means no answers.
void loadGoldenAnswers(const QString &path, ScriptedPrompts &prompts);
// A question asked, as one line: "ask: KIND TITLE[ ICON]: TEXT\n".
QString goldenQuestion(const ScriptedPrompts::Asked &asked);
// Every question asked, in order.
QString goldenQuestions(const ScriptedPrompts &prompts);
