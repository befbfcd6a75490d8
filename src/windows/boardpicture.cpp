/*
 * Draws a board's vector artwork from the resources, stretched to fill the widget, and reports
 * left clicks released inside it. setRow picks the resource by row number, loads it into the
 * widget's one renderer and repaints; nothing is drawn while the renderer holds no valid picture.
 */
#include "windows/boardpicture.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

BoardPicture::BoardPicture(QWidget *parent)
    : QWidget(parent)
    , m_renderer(new QSvgRenderer(this))
{
}

void BoardPicture::setRow(int row)
{
    if (row == m_row)
        return;
    m_row = row;
    // The row is padded to two digits: row 7 gives row07.svg, and row 123 gives row123.svg.
    const QString file = QStringLiteral(":/boards/row%1.svg").arg(row, 2, 10, QLatin1Char('0'));
    // Loading an empty name leaves the renderer without a valid picture, so the widget stays
    // blank.
    m_renderer->load(QFile::exists(file) ? file : QString());
    update();
}

void BoardPicture::paintEvent(QPaintEvent *)
{
    if (!m_renderer->isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_renderer->render(&p, QRectF(rect()));
}

void BoardPicture::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget sends no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
