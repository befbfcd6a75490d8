// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The baud rate a terminal program set on a pseudo-terminal, read from
// either end (on Linux the master reports the slave's settings); 0 when it
// cannot be read.
int lineBaud(int fd);
