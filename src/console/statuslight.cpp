/*
 * A small round light that ignores the mouse: setColor stores a colour and repaints only when it
 * differs, and paintEvent fills an outlined ellipse with it.
 */
#include "console/statuslight.h"

#include <QPainter>

StatusLight::StatusLight(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusLight::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void StatusLight::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_color);
    // The half-pixel inset keeps the one-pixel outline inside the widget instead of clipped at its
    // edges.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
