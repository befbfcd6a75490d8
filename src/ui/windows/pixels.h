// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Twips at the widget boundary, at the logical DPI of the primary screen.
double logicalDpi();
int px(double twips);
double tw(int pixels);

// Places a widget by a rectangle given in twips.
void setTwipGeometry(QWidget *widget, double left, double top, double width, double height);

// A widget's geometry read and written in twips, one side at a time.
double twLeft(const QWidget *w);
double twTop(const QWidget *w);
double twWidth(const QWidget *w);
double twHeight(const QWidget *w);
void setTwLeft(QWidget *w, double twips);
void setTwTop(QWidget *w, double twips);
void setTwWidth(QWidget *w, double twips);
void setTwHeight(QWidget *w, double twips);
