#include "windows/vbar.h"

Vbar::Vbar(ComMain *main)
    : ChildWindow(main, Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Vbar"));
}
