// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/script/scripthost.h"

#include <QByteArray>

#include <functional>

class ReplyBuffer;

// A script's wait for a reply, however the program runs it: until reply
// holds text (empty: any byte), the stop request, the port closing, or
// timeoutMs. The reply watches for the text while the wait runs. takeInput runs before each look (to fetch what came), and
// waitForEvents sleeps until something happens; a tick (every 20 ms) runs
// meanwhile so that the time running out is seen.
struct ReplyWait
{
    ReplyBuffer &reply;
    const bool &stopRequested;
    std::function<bool()> portOpen;
    std::function<void()> waitForEvents;
    std::function<void()> takeInput = {};

    ScriptHost::WaitResult operator()(const QString &text, qint64 timeoutMs) const;
};
