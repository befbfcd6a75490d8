// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label that reports clicks, for captions that act as buttons.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(const QString &text = QString(), QWidget *parent = nullptr);

signals:
    void clicked();
    void doubleClicked();

protected:
    // The label takes its clicks whole: no press, release or double click
    // goes on to the window behind it, which would handle it a second time.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // A double click reports a click and a double click, not a second click.
    bool m_releaseEndsDoubleClick = false;
};
