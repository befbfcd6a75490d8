// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ComMain;

// How long a download in a test may run before it counts as hung: far
// beyond any test script's own waits, even on a loaded machine, and far
// below ctest's limit for the whole test program.
inline constexpr int DownloadLimitMs = 20000;

// Runs the script box's script as File > Send (which 0) or Send Selection
// (which 1) does, chosen from the menu as a user chooses it, and returns
// once the download has ended. True when the item was chosen and the
// download ended within limitMs. One still running then is stopped with
// Esc, as a user would stop it, and a warning says so: a reply wait that
// never ends fails its test in seconds with a message instead of holding it
// to ctest's limit. One that does not stop on Esc either, or stops taking
// events, ends the test program with a message a while later.
[[nodiscard]] bool sendScript(ComMain &main, int which = 0, int limitMs = DownloadLimitMs);
