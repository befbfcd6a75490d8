// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

// Runs action once the window is on screen: from inside its modal loop, for
// a window whose display does not return until it is closed.
void whenShown(QWidget *window, const std::function<void()> &action);
