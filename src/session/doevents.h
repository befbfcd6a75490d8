// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one place where a long operation (a write, a wait, a read, a download)
// lets pending window events run. Handlers may therefore run nested inside
// such an operation; the busy markers and AbortFlag keep that safe.

// Runs the events that are pending now and returns; never blocks.
void DoEvents();

// Runs pending events unless it did so less than a couple of milliseconds
// ago. For loops that go round thousands of times a second (a script
// download, a long write in small blocks): the window still answers within
// milliseconds, without an event-loop pass for every line or block.
void DoEventsOnSlice();

// Runs pending events, sleeping until at least one arrives. Only for waits
// whose end is brought by an event (a running timer's tick), so that waiting
// does not spin the processor.
void WaitForEvents();
