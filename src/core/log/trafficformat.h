// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The traffic log's text: one line a chunk of bytes, as it went out or came
// in, with its time and direction:
//
//   2026-12-13 18:40:01.130 TX W00HELLO\r
//   2026-12-13 18:40:01.152 RX OK\r\n
//
// The bytes are kept exactly and stay readable: printable ASCII stands as
// itself, a backslash is doubled, CR, LF and TAB are \r, \n and \t, and
// every other byte is \xHH. Lines that begin with "#" are notes (the
// header, a gap), never traffic.

enum class TrafficDirection { Sent, Received };

// The line for a chunk, with its line feed. time is "yyyy-MM-dd HH:mm:ss.zzz".
QByteArray trafficLine(QByteArrayView time, TrafficDirection direction, QByteArrayView bytes);
// The bytes escaped as in a line.
QByteArray escapeTraffic(QByteArrayView bytes);

struct TrafficEntry
{
    QByteArray time;
    TrafficDirection direction = TrafficDirection::Sent;
    QByteArray bytes;
};
// A line read back (with or without its line feed); nullopt for a note, an
// empty line, or anything not written as above.
std::optional<TrafficEntry> parseTrafficLine(QByteArrayView line);
