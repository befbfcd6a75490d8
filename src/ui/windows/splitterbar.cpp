// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windows/splitterbar.h"

#include "ui/windows/pixels.h"

#include <QMouseEvent>
#include <QPainter>

SplitterFace::SplitterFace(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    // A vertical bar moves sideways and gets SplitHCursor; a horizontal bar moves up and down and
    // gets SplitVCursor.
    setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void SplitterFace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const struct
    {
        double at;
        QPalette::ColorRole role;
    } lines[] = {{10, QPalette::Light}, {80, QPalette::Shadow}, {60, QPalette::Dark}};
    for (const auto &line : lines) {
        p.setPen(palette().color(line.role));
        // Each offset is clamped to the last pixel inside the bar, and the lines are drawn in list
        // order. At 96 DPI, 80 twips is 5 pixels, so on a 4-pixel bar that line lands at 3.
        const int at = qMin(px(line.at), (m_orientation == Qt::Vertical ? width() : height()) - 1);
        if (m_orientation == Qt::Vertical)
            p.drawLine(at, 0, at, height());
        else
            p.drawLine(0, at, width(), at);
    }
}

void SplitterFace::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts a drag.
    if (event->button() == Qt::LeftButton)
        emit pressed(event->position());
}

void SplitterFace::mouseMoveEvent(QMouseEvent *event)
{
    // buttons() holds the buttons that are down during a move, while button() is none for a move.
    if (event->buttons() & Qt::LeftButton)
        emit moved(event->position());
}

void SplitterFace::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit released(event->position());
}
