// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/devices.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Asks which device a new window is for: one of the devices present, or a
// path or a remote address (rfc2217://host:port, tcp://host:port) typed in.
// OK is offered only while there is a choice that can name a device; the
// note under the field says what the choice is, or why a typed one cannot
// be used.
class DeviceChooser : public QDialog
{
    Q_OBJECT
public:
    // Lists present (as presentDevices() gives them), the first one chosen.
    explicit DeviceChooser(const QList<SerialDevice> &present, QWidget *parent = nullptr);

    // The device chosen now: a listed device's stable name, or what was
    // typed (without the blanks around it); empty while there is no choice
    // that can be used.
    QString choice() const;

    // Shows a chooser listing present and waits for the user: the device
    // chosen, or nullopt when the user cancels.
    static std::optional<QString> ask(QWidget *parent, const QList<SerialDevice> &present);

private:
    void listChosen();
    void typed();
    void refresh();

    QList<SerialDevice> m_present;
    QListWidget *m_list = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_ok = nullptr;
};
