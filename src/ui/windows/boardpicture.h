// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QSvgRenderer;

// A board picture drawn from its vector artwork, stretched to the widget.
// The artwork is read the first time the picture is painted, so pictures on
// hidden tabs cost nothing at start-up.
class BoardPicture : public QWidget
{
    Q_OBJECT
public:
    explicit BoardPicture(QWidget *parent = nullptr);

    // The picture of a catalogue row; none for rows without one.
    void setRow(int row);
    int row() const { return m_row; }

    // A single-line border around the picture (the chosen board's thumbnail).
    void setBorder(bool on);
    bool hasBorder() const { return m_border; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_row = -1;
    bool m_loaded = false;
    bool m_border = false;
    QSvgRenderer *m_renderer = nullptr;
};
