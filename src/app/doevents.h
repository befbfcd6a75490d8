#pragma once

// The one place where a long operation (a write, a wait, a read, a download)
// lets pending window events run. Handlers may therefore run nested inside
// such an operation; the busy markers and AbortFlag keep that safe.

// Runs the events that are pending now and returns; never blocks.
void DoEvents();

// Runs pending events, sleeping until at least one arrives. Only for waits
// whose end is brought by an event (a running timer's tick), so that waiting
// does not spin the processor.
void WaitForEvents();
