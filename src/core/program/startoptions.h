// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the window program was started with:
//   vantor [--port DEVICE] [--board TAG] [script]
//   vantor --new-window
// Options come first; everything after them, joined by blanks, names the
// script, as the whole command line did before there were options (a name
// with blanks may stand unquoted).
struct StartOptions
{
    QString port;    // the device COM1 is fixed to; empty: as set or chosen
    QString board;   // the board to choose once the window is up
    bool newWindow = false; // ask for the device first
    QString script;
    QString error;   // why the command line cannot be used; empty when it can
};

// arguments: without the program's own name.
StartOptions parseStartOptions(const QStringList &arguments);
