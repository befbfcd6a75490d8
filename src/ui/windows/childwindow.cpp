// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windows/childwindow.h"

#include "core/program/globals.h"
#include "ui/windows/pixels.h"

#include <QCloseEvent>

ChildWindow::ChildWindow(QWidget *parent, Globals &globals, Qt::WindowFlags flags)
    : QMdiSubWindow(parent, flags)
    , m_globals(globals)
    , m_client(new QWidget)
{
    // The client fills the subwindow, so its size is the client area that ScaleWidth and
    // ScaleHeight report and Form_Resize reacts to.
    setWidget(m_client);
    // With delete-on-close off, even an accepted close only hides the window, and the object and
    // its children stay alive.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setOption(QMdiSubWindow::RubberBandResize, false);
    setOption(QMdiSubWindow::RubberBandMove, false);
    // The filter lets eventFilter see each resize of the client and call Form_Resize after it.
    m_client->installEventFilter(this);
}

bool ChildWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        Form_Resize();
    // The event is never swallowed here, so the client still gets its own resize handling.
    return QMdiSubWindow::eventFilter(watched, event);
}

// Position and outer size come from geometry(), which includes the subwindow's frame.
double ChildWindow::Left() const { return tw(geometry().left()); }
double ChildWindow::Top() const { return tw(geometry().top()); }
double ChildWindow::Width() const { return tw(geometry().width()); }
double ChildWindow::Height() const { return tw(geometry().height()); }

double ChildWindow::ScaleWidth() const
{
    // contentsRect() leaves out the frame, so this is the client size rather than the outer size.
    return tw(contentsRect().width());
}

double ChildWindow::ScaleHeight() const
{
    return tw(contentsRect().height());
}

void ChildWindow::setLeft(double twips)
{
    move(px(twips), geometry().top());
}

void ChildWindow::setTop(double twips)
{
    move(geometry().left(), px(twips));
}

void ChildWindow::setWidth(double twips)
{
    // Negative twips give a width of zero, not a negative size.
    resize(qMax(0, px(twips)), height());
}

void ChildWindow::setHeight(double twips)
{
    resize(width(), qMax(0, px(twips)));
}

void ChildWindow::Form_QueryUnload(bool &cancel)
{
    hide();
    // The window is hidden first either way; the close is cancelled unless the program is closing.
    cancel = !m_globals.AppClosing;
}

void ChildWindow::closeEvent(QCloseEvent *event)
{
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (cancel)
        event->ignore();
    else
        QMdiSubWindow::closeEvent(event);
}
