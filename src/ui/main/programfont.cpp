// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/programfont.h"

#include <QApplication>
#include <QFontDatabase>

void useProgramFont()
{
    const QString family = QStringLiteral("Liberation Sans");
    // When the family is not installed, the application font stays as it is. Otherwise only the
    // family changes, and the size and style are kept.
    if (!QFontDatabase::families().contains(family))
        return;
    QFont font = QApplication::font();
    font.setFamily(family);
    QApplication::setFont(font);
}
