/*
 * A frameless child window titled "Hbar", with no behaviour of its own.
 */
#include "windows/hbar.h"

Hbar::Hbar(ComMain *main)
    : ChildWindow(main, Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Hbar"));
}
