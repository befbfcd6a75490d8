#include "ui/windows/vbar.h"

#include "ui/main/commain.h"
#include "ui/console/console.h"
#include "ui/windows/hbar.h"
#include "ui/windows/pixels.h"
#include "ui/windows/splitterbar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

Vbar::Vbar(ComMain *main)
    : ChildWindow(main, Qt::FramelessWindowHint)
    , m_face(new SplitterFace(Qt::Vertical, client()))
{
    setWindowTitle(QStringLiteral("Vbar"));
    setMinimumSize(1, 1);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_face);

    HotSpot = new QLabel(m_face);
    // A child inherits the bar face's background role (Button) unless it
    // has its own: the marker fills with its own red Window colour.
    HotSpot->setAutoFillBackground(true);
    HotSpot->setBackgroundRole(QPalette::Window);
    QPalette p = HotSpot->palette();
    p.setColor(QPalette::Window, Qt::red);
    HotSpot->setPalette(p);
    HotSpot->setCursor(Qt::SizeAllCursor);
    setTwipGeometry(HotSpot, 0, 0, 90, 90);
    HotSpot->installEventFilter(this);

    connect(m_face, &SplitterFace::pressed, this, [this](QPointF at) { dragFrom(at, BarSource::Vbar); });
    connect(m_face, &SplitterFace::moved, this, [this](QPointF at) { dragTo(at, BarSource::Vbar); });
    connect(m_face, &SplitterFace::released, this, [this] {
        m_dragging = false;
        PlaceBars();
    });
}

void Vbar::setHotSpotTop(double twips)
{
    HotSpotTop = twips;
    setTwTop(HotSpot, twips);
}

void Vbar::dragFrom(QPointF at, BarSource)
{
    m_dragging = true;
    m_startX = tw(qRound(at.x()));
    m_startY = tw(qRound(at.y()));
}

void Vbar::dragTo(QPointF at, BarSource source)
{
    if (m_dragging)
        MoveBars(m_startX, m_startY, tw(qRound(at.x())), tw(qRound(at.y())), source);
}

void Vbar::MoveBars(double startX, double startY, double x, double y, BarSource source)
{
    Layout l = m_main->currentLayout();
    moveBars(l, startX, startY, x, y, source);
    setLeft(l.vbar.left);
    setHotSpotTop(l.hotSpotTop);
    Hbar *hbar = m_main->hbar();
    hbar->setGeometry(px(l.hbar.left), px(l.hbar.top), qMax(0, px(l.hbar.width)), hbar->height());
    hbar->raise();
    raise();
}

void Vbar::PlaceBars()
{
    Layout l = m_main->currentLayout();
    placeBars(l);
    m_main->applyLayout(l);
    m_main->console()->focusInputBox();
}

// The HotSpot is a label on the bar; its drags move both splits.
bool Vbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == HotSpot) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                dragFrom(static_cast<QMouseEvent *>(event)->position(), BarSource::HotSpot);
            return true;
        case QEvent::MouseMove:
            dragTo(static_cast<QMouseEvent *>(event)->position(), BarSource::HotSpot);
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_dragging) {
                m_dragging = false;
                PlaceBars();
            }
            return true;
        default:
            break;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}
