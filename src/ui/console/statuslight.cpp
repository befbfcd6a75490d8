// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/console/statuslight.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr int PaintIntervalMs = 40;

} // namespace

StatusLight::StatusLight(QWidget *parent)
    : QWidget(parent)
    , m_repaint(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_repaint->setSingleShot(true);
    connect(m_repaint, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void StatusLight::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    // A light that goes back to the colour it shows before its repaint is
    // due (red for a read, then green again) is not repainted at all.
    if (m_color == m_painted) {
        m_repaint->stop();
        return;
    }
    if (m_repaint->isActive())
        return;
    const qint64 since = m_sincePaint.isValid() ? m_sincePaint.elapsed() : PaintIntervalMs;
    m_repaint->start(int(qMax<qint64>(0, PaintIntervalMs - since)));
}

void StatusLight::paintEvent(QPaintEvent *)
{
    m_sincePaint.start();
    m_painted = m_color;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_color);
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
