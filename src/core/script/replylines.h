// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The script lines that work with what the chip answers:
//   --<WAIT><text><seconds>   wait until the reply holds text
//   --<IFREPLY><text><label>  jump when the last reply holds text
//   --<ONTIMEOUT><label>      where a wait that runs out jumps to
//   --<SENDREPLY>text         send text, <REPLY> standing for the reply
//   --<SHOWREPLY>text         pause with text, <REPLY> standing for the reply
// The reply is what the chip sent since the script last sent a line. In
// text, codes such as <13> and [0D] stand for characters, as in --<ASCII>.

// "<text><last>": the text (codes expanded) and the last tag's inside.
struct TextAndTag
{
    bool ok = false;
    QString written; // the text as the script writes it
    QString text;    // with its codes expanded
    QString tag;
};
TextAndTag parseTextAndTag(const QString &argument);

// The seconds of a wait: a plain decimal number from 0 to a day
// ("5", "0.5", "2."), blanks around it allowed. Anything else: -1.
double waitSeconds(const QString &tag);

// Whether the reply holds text; an empty text stands for any reply at all.
bool replyHolds(const QString &reply, const QString &text);

// The reply as a later line uses it: without the carriage returns and line
// feeds at its start and end.
QString replyText(const QString &reply);

// text with every "<REPLY>" (any case) replaced by reply.
QString withReply(const QString &text, const QString &reply);
