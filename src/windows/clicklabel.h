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
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // A double click reports a click and a double click, not a second click.
    bool m_releaseEndsDoubleClick = false;
};
