// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

class QTimer;

// A small filled circle that shows the state of the port's send or receive
// side. The state changes at once; the circle is repainted at most 25 times
// a second, which the eye cannot tell from at once, and only when its colour
// is not the one painted, so a flood that turns the light red and green for
// every read costs no repaint per read, and steady lines none at all.
class StatusLight : public QWidget
{
    Q_OBJECT
public:
    static inline const QColor Closed{224, 224, 224};
    static inline const QColor Green{0, 255, 0};
    static inline const QColor Red{255, 0, 0};
    static inline const QColor Grey{128, 128, 128};

    explicit StatusLight(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Closed;
    QColor m_painted; // the colour last painted
    QElapsedTimer m_sincePaint;
    QTimer *m_repaint = nullptr;
};
