// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// The face of a splitter bar: three lines along it in the 3-D colours
// (highlight, dark shadow, shadow) that give it a raised look, at 10, 80 and
// 60 twips across. Presses, moves and releases are reported to the owner.
class SplitterFace : public QWidget
{
    Q_OBJECT
public:
    SplitterFace(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
    void pressed(QPointF at);
    void moved(QPointF at);
    void released(QPointF at);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Qt::Orientation m_orientation;
};
