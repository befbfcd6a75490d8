#pragma once

#include "ui/windows/childwindow.h"
#include "core/layout/layout.h"

class QLabel;
class SplitterFace;

// The vertical splitter bar between the folder and the right-hand column.
// Its red HotSpot marks the height of the horizontal split: dragging the bar
// moves the vertical split, dragging the HotSpot moves both at once.
class Vbar : public ChildWindow
{
    Q_OBJECT
public:
    explicit Vbar(ComMain *main);

    // The master value of the horizontal split, in twips.
    double HotSpotTop = 0;
    void setHotSpotTop(double twips);

    // Live feedback while a bar is dragged: moves the two bars only.
    void MoveBars(double startX, double startY, double x, double y, BarSource source);
    // Places every window after a drag or a change of layout.
    void PlaceBars();

    QLabel *HotSpot = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dragFrom(QPointF at, BarSource source);
    void dragTo(QPointF at, BarSource source);

    SplitterFace *m_face = nullptr;
    bool m_dragging = false;
    double m_startX = 0;
    double m_startY = 0;
};
