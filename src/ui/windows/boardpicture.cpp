// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windows/boardpicture.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

BoardPicture::BoardPicture(QWidget *parent)
    : QWidget(parent)
    , m_renderer(new QSvgRenderer(this))
{
}

// Setting the same row again does nothing. A new row only marks the picture unloaded; the file is
// read at the next paint.
void BoardPicture::setRow(int row)
{
    if (row == m_row)
        return;
    m_row = row;
    m_loaded = false;
    update();
}

void BoardPicture::paintEvent(QPaintEvent *)
{
    if (!m_loaded) {
        // The row is padded to two digits, so row 3 reads row03.svg. A missing file is passed to
        // the renderer as an empty name.
        const QString file = QStringLiteral(":/boards/row%1.svg").arg(m_row, 2, 10, QLatin1Char('0'));
        m_renderer->load(QFile::exists(file) ? file : QString());
        m_loaded = true;
    }
    // Without a valid picture nothing is drawn, not even the border.
    if (!m_renderer->isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&p, QRectF(rect()));
    if (m_border) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(palette().color(QPalette::WindowText), 1));
        p.setBrush(Qt::NoBrush);
        // Shrunk by one pixel so that the 1-pixel pen's right and bottom edges fall inside the
        // widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void BoardPicture::setBorder(bool on)
{
    if (on == m_border)
        return;
    m_border = on;
    update();
}

void BoardPicture::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release inside the widget counts, so a press that is dragged out does not
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
