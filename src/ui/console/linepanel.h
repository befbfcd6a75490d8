// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/console/controlline.h"

#include <QWidget>

class ControlLines;
class QLabel;
class QToolButton;

// The port's control lines at the foot of the main window: lamps for the
// input lines (CTS, DSR, DCD, RI), switches for DTR and RTS, and a Break
// button. It shows what ControlLines holds and tells its clicks upward; the
// keyboard focus stays where it is.
class LinePanel : public QWidget
{
    Q_OBJECT
public:
    // How long the Break button holds the break (ms).
    static constexpr int BreakMs = 250;

    LinePanel(QWidget *parent, const ControlLines &lines);

    // While a break runs the button shows it held down and takes no click.
    void setBreakRunning(bool running);

signals:
    // A switch was clicked: the line wanted on or off.
    void switchClicked(OutputLine line, bool on);
    void breakClicked();

private:
    void refresh();
    void showSwitch(QToolButton *button, OutputLine line);

    const ControlLines &m_lines;
    QLabel *m_lamps[4] = {};
    QToolButton *m_dtr = nullptr;
    QToolButton *m_rts = nullptr;
    QToolButton *m_break = nullptr;
};
