// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/devices.h"

#include <QMap>
#include <QWidget>

class QComboBox;
class QLabel;

// The com port frame's choice of device for each port number: the devices
// present (by their stable names), "Automatic" (the n-th adapter present),
// or any path or remote address typed in. Choices are held here while the
// frame is up and remembered only when the user accepts the frame.
class DevicePanel : public QWidget
{
    Q_OBJECT
public:
    explicit DevicePanel(QWidget *parent);

    // Starts a visit of the frame: forgets choices not taken, lists the
    // devices present and shows the port number's device.
    void start(int portNumber, const QList<SerialDevice> &present);
    // Shows the device of another port number, keeping what was chosen for
    // the one shown before.
    void showPort(int portNumber);
    // Remembers the choices made during this visit.
    void commit();

    // The device shown now: a stable name or path, "" for Automatic.
    QString shownChoice() const;

private:
    void fillList(const QString &choice);
    void keepShownChoice();
    void updateDetail();

    QLabel *m_heading = nullptr;
    QComboBox *m_box = nullptr;
    QLabel *m_detail = nullptr;
    QList<SerialDevice> m_present;
    QMap<int, QString> m_choices; // port number → device, for the ports visited
    int m_port = 0;
    bool m_filling = false;
};
