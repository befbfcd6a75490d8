// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/windows/childwindow.h"
#include "core/layout/layout.h"

class QLabel;
class SplitterFace;

// The vertical splitter bar between the folder and the right-hand column.
// Its red HotSpot marks the height of the horizontal split: dragging the bar
// moves the vertical split, dragging the HotSpot moves both at once.
// The bar only reports drags; whoever owns the layout moves the windows.
class Vbar : public ChildWindow
{
    Q_OBJECT
public:
    Vbar(QWidget *parent, Globals &globals);

    // The master value of the horizontal split, in twips.
    double hotSpotTop() const { return m_hotSpotTop; }
    void setHotSpotTop(double twips);

signals:
    // The pointer moved from (startX, startY) to (x, y), in twips, while the
    // left button is down on the bar (source Vbar) or on its HotSpot.
    void dragged(double startX, double startY, double x, double y, BarSource source);
    // The button was let go: the drag is over.
    void dropped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dragFrom(QPointF at, BarSource source);
    void dragTo(QPointF at, BarSource source);

    SplitterFace *m_face = nullptr;
    QLabel *m_hotSpot = nullptr;
    double m_hotSpotTop = 0;
    bool m_dragging = false;
    double m_startX = 0;
    double m_startY = 0;
};
