// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// A script of count lines of 21 bytes on the wire each ("line 00042
// abcdefghi" with CR LF in the script, CR sent with auto CR).
QByteArray numberedScript(int count);
// The bytes a script's text lines become on the wire: each CR LF a CR.
QByteArray scriptOnWire(const QByteArray &script);
