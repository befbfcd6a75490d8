// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windows/clicklabel.h"

#include <QMouseEvent>

ClickLabel::ClickLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from the parent, and the label then receives the matching
    // release.
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is read and cleared together, so only the one release right after a double click is
    // skipped.
    const bool endsDoubleClick = m_releaseEndsDoubleClick;
    m_releaseEndsDoubleClick = false;
    event->accept();
    // A release outside the label, after the press was dragged off, is not a click.
    if (event->button() == Qt::LeftButton && !endsDoubleClick && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton) {
        m_releaseEndsDoubleClick = true;
        emit doubleClicked();
    }
}
