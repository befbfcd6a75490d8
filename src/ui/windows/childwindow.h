// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMdiSubWindow>

struct Globals;

// A child window of the main window's document area. Sizes and positions are
// read and written in twips, in the main window's client coordinates: Width
// and Height are the outer size, ScaleWidth and ScaleHeight the client size.
// Closing asks Form_QueryUnload; a cancelled close leaves the window alive
// (normally hidden), because child windows live until the program ends.
class ChildWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    ChildWindow(QWidget *parent, Globals &globals, Qt::WindowFlags flags = {});

    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    double ScaleWidth() const;
    double ScaleHeight() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);

    // The window's content; its size is the client area.
    QWidget *client() const { return m_client; }

protected:
    // Asked before the window closes; set cancel to keep it.
    virtual void Form_QueryUnload(bool &cancel);
    // Runs after every change of the client area's size.
    virtual void Form_Resize() {}
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    Globals &m_globals;

private:
    QWidget *m_client = nullptr;
};
