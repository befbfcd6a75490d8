/*
 * Converts between twips and pixels at the primary screen's logical horizontal DPI, using 96 when
 * there is no screen or the reported DPI is not positive.
 */
#include "windows/pixels.h"

#include "windows/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

double logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

int px(double twips)
{
    return twipsToPixels(twips, logicalDpi());
}

double tw(int pixels)
{
    return pixelsToTwips(pixels, logicalDpi());
}

void setTwipGeometry(QWidget *widget, double left, double top, double width, double height)
{
    widget->setGeometry(px(left), px(top), px(width), px(height));
}
