// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windows/hbar.h"

#include "ui/windows/pixels.h"
#include "ui/windows/splitterbar.h"

#include <QVBoxLayout>

// The face fills the client area through a zero-margin layout, so the whole bar takes presses.
Hbar::Hbar(QWidget *parent, Globals &globals)
    : ChildWindow(parent, globals, Qt::FramelessWindowHint)
    , m_face(new SplitterFace(Qt::Horizontal, client()))
{
    setWindowTitle(QStringLiteral("Hbar"));
    setMinimumSize(1, 1);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_face);

    connect(m_face, &SplitterFace::pressed, this, [this](QPointF at) {
        m_dragging = true;
        // The drag start is kept in twips from the face's own pixel position, and each later move
        // reports it beside the current point.
        m_startX = tw(qRound(at.x()));
        m_startY = tw(qRound(at.y()));
    });
    connect(m_face, &SplitterFace::moved, this, [this](QPointF at) {
        // Moves before a press, or after the release, report nothing.
        if (m_dragging)
            emit dragged(m_startX, m_startY, tw(qRound(at.x())), tw(qRound(at.y())));
    });
    connect(m_face, &SplitterFace::released, this, [this] {
        m_dragging = false;
        emit dropped();
    });
}
