// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windows/pixels.h"

#include "core/layout/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Falls back to 96 DPI when there is no primary screen or it reports a value that is not positive,
// so the conversions always get a positive DPI.
double logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

// Both directions read the DPI at each call, so the same value can convert differently after the
// primary screen changes.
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
    // Each of the four values is converted on its own.
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

double twLeft(const QWidget *w) { return tw(w->x()); }
double twTop(const QWidget *w) { return tw(w->y()); }
double twWidth(const QWidget *w) { return tw(w->width()); }
double twHeight(const QWidget *w) { return tw(w->height()); }

void setTwLeft(QWidget *w, double twips) { w->move(px(twips), w->y()); }
void setTwTop(QWidget *w, double twips) { w->move(w->x(), px(twips)); }
// A negative width in twips is clamped to zero pixels before the resize, so setTwWidth(w, -30)
// gives a width of 0.
void setTwWidth(QWidget *w, double twips) { w->resize(qMax(0, px(twips)), w->height()); }
void setTwHeight(QWidget *w, double twips) { w->resize(w->width(), qMax(0, px(twips))); }
