#pragma once

class QWidget;

// Twips at the widget boundary, at the logical DPI of the primary screen.
double logicalDpi();
int px(double twips);
double tw(int pixels);

// Places a widget by a rectangle given in twips.
void setTwipGeometry(QWidget *widget, double left, double top, double width, double height);
