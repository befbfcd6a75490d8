// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windows/vbar.h"

#include "ui/windows/pixels.h"
#include "ui/windows/splitterbar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

Vbar::Vbar(QWidget *parent, Globals &globals)
    : ChildWindow(parent, globals, Qt::FramelessWindowHint)
    , m_face(new SplitterFace(Qt::Vertical, client()))
{
    setWindowTitle(QStringLiteral("Vbar"));
    // Same setup as the horizontal bar, with the face in a zero-margin layout filling the client
    // area.
    setMinimumSize(1, 1);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_face);

    // The HotSpot is a child of the face, so it lies on the bar and moves with it.
    m_hotSpot = new QLabel(m_face);
    m_hotSpot->setObjectName(QStringLiteral("hotSpot"));
    // A child inherits the bar face's background role (Button) unless it
    // has its own: the marker fills with its own red Window colour.
    m_hotSpot->setAutoFillBackground(true);
    m_hotSpot->setBackgroundRole(QPalette::Window);
    QPalette p = m_hotSpot->palette();
    p.setColor(QPalette::Window, Qt::red);
    m_hotSpot->setPalette(p);
    m_hotSpot->setCursor(Qt::SizeAllCursor);
    // A square of 90 by 90 twips at the face's top-left; setHotSpotTop moves it later.
    setTwipGeometry(m_hotSpot, 0, 0, 90, 90);
    // The filter returns true for the HotSpot's mouse events, so they never pass on to the face
    // and a HotSpot drag is not also reported as a bar drag.
    m_hotSpot->installEventFilter(this);

    connect(m_face, &SplitterFace::pressed, this, [this](QPointF at) { dragFrom(at, BarSource::Vbar); });
    connect(m_face, &SplitterFace::moved, this, [this](QPointF at) { dragTo(at, BarSource::Vbar); });
    connect(m_face, &SplitterFace::released, this, [this] {
        m_dragging = false;
        emit dropped();
    });
}

void Vbar::setHotSpotTop(double twips)
{
    // The exact twips are stored, so hotSpotTop does not return a value read back from the label
    // after pixel rounding.
    m_hotSpotTop = twips;
    setTwTop(m_hotSpot, twips);
}

void Vbar::dragFrom(QPointF at, BarSource)
{
    m_dragging = true;
    // The position is in the coordinates of the widget that got the press, the face or the
    // HotSpot, and the moves of that drag come in the same coordinates.
    m_startX = tw(qRound(at.x()));
    m_startY = tw(qRound(at.y()));
}

void Vbar::dragTo(QPointF at, BarSource source)
{
    if (m_dragging)
        emit dragged(m_startX, m_startY, tw(qRound(at.x())), tw(qRound(at.y())), source);
}

// The HotSpot is a label on the bar; its drags move both splits.
bool Vbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_hotSpot) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                dragFrom(static_cast<QMouseEvent *>(event)->position(), BarSource::HotSpot);
            return true;
        case QEvent::MouseMove:
            dragTo(static_cast<QMouseEvent *>(event)->position(), BarSource::HotSpot);
            return true;
        case QEvent::MouseButtonRelease:
            // Here dropped is emitted only after a started drag, while the face's release handler
            // emits it on every left release.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_dragging) {
                m_dragging = false;
                emit dropped();
            }
            return true;
        default:
            break;
        }
    }
    // Other events, and events for other objects, go to the base filter.
    return ChildWindow::eventFilter(watched, event);
}
