#pragma once

#include <QWidget>

class QSvgRenderer;

// A board picture drawn from its vector artwork, stretched to the widget.
class BoardPicture : public QWidget
{
    Q_OBJECT
public:
    explicit BoardPicture(QWidget *parent = nullptr);

    // The picture of a catalogue row; none for rows without one.
    void setRow(int row);
    int row() const { return m_row; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_row = -1;
    QSvgRenderer *m_renderer = nullptr;
};
