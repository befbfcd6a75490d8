// SPDX-License-Identifier: GPL-3.0-or-later
#include "linerate.h"

// termios2 carries the rate as a number, for any rate a program set
// (standard or not). Its header clashes with <termios.h>, so it lives alone
// in this file.
#include <asm/termbits.h>
#include <sys/ioctl.h>

int lineBaud(int fd)
{
    struct termios2 settings {};
    if (::ioctl(fd, TCGETS2, &settings) != 0)
        return 0;
    return int(settings.c_ospeed);
}
