// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/linesettings.h"

// termios2 carries the rate as a number. Its header clashes with
// <termios.h>, so it lives alone in this file.
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool readLineSettings(int fd, LineSettings &settings)
{
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    settings.baud = int(t.c_ospeed);
    switch (t.c_cflag & CSIZE) {
    case CS5: settings.dataBits = 5; break;
    case CS6: settings.dataBits = 6; break;
    case CS7: settings.dataBits = 7; break;
    default: settings.dataBits = 8; break;
    }
    if (!(t.c_cflag & PARENB))
        settings.parity = 'N';
    else if (t.c_cflag & CMSPAR)
        settings.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
    else
        settings.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
    settings.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    settings.rtsCts = (t.c_cflag & CRTSCTS) != 0;
    return true;
}
