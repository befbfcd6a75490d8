// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Which device each port number reaches.
//
// Port numbers are those the user sees ("1" to "4"). COM n resolves, when
// the port opens, to: the environment variable VANTOR_COMn if set; else the
// device the user chose for n (remembered in the user's settings, keyed by
// the device's stable name so that replugging or renumbering adapters never
// moves a board to another device); else the n-th adapter present, USB and
// ACM adapters first. Built-in serial ports (ttyS*) are reached only when
// chosen: most of them have no line behind them, and sending into one would
// look like a board that does not answer.

// What the system tells about one serial device.
struct DeviceFacts
{
    QString location;     // "/dev/ttyUSB0"
    QString description;  // "FT232R USB UART"
    QString manufacturer; // "FTDI"
};

// A device as the user chooses it.
struct SerialDevice
{
    QString location;   // the kernel's name: "/dev/ttyUSB0"
    QString stableName; // "/dev/serial/by-id/usb-FTDI_…-if00-port0" where one exists, else the location
    QString description;
    QString manufacturer;

    // "ttyUSB0 - FT232R USB UART (FTDI)": what a list of devices shows.
    QString label() const;
};

// The devices in facts, in the order they are counted for port numbers
// (USB adapters, ACM adapters, then the others; by name within a kind, so
// ttyUSB2 before ttyUSB10), each with its stable name: the link in
// stableLinks (link path → the location it points to) that points to it.
QList<SerialDevice> describeDevices(const QList<DeviceFacts> &facts, const QHash<QString, QString> &stableLinks);

// The devices present now, described for choosing among them
// (QSerialPortInfo and /dev/serial/by-id). Asks the device manager: takes
// a moment, so asked when a list is shown, not on every update.
QList<SerialDevice> presentDevices();
// The serial devices the kernel has, from its tty class folder in sysfs
// ("/sys/class/tty"): the ttys with a device bound to a driver (virtual
// consoles and pseudo-terminals have none), by location only.
QList<DeviceFacts> ttyDevicesIn(const QString &ttyClassFolder);
// The devices counted for port numbers that nothing was set or chosen
// for: ttyDevicesIn() the system's folder, with their stable names; a
// quick look, fit for every resolution of a port number. Where the system
// has no such folder, presentDevices().
QList<SerialDevice> countedDevices();

// The links in a folder of stable names, each with the device it points to.
QHash<QString, QString> stableLinksIn(const QString &folder);

// The device a port number reaches when nothing was set or chosen for it:
// the stable name of the n-th device of present that is not a built-in
// port; empty when none.
QString automaticDevice(int portNumber, const QList<SerialDevice> &present);

// The device's name as the status line shows it: "ttyUSB0", "pts/3" (a
// stable name shows the device it points to while it is there), the file
// name of a link of the user's, "host:port" for a port on another machine.
QString deviceShortName(const QString &device);
// The same text for every name of one device, to tell whether two names
// reach one device: a local device by the path its links lead to (a
// /dev/serial/by-id name and its ttyUSB0 are one), a port on another
// machine by its host, in small letters, and port number (rfc2217:// and
// tcp:// to one server port are one).
QString deviceIdentity(const QString &device);
// The name of a lock that kind ("port", "window") holds for device: the
// same for every name of it, and fit for a file name.
QString deviceLockName(const QString &kind, const QString &device);
// The file of the lock a Vantor process holds while it has device open.
QString portLockFileName(const QString &device);

// How a device is written: the one test of whether it names a port on
// another machine, for every part of the program that asks.
enum class DeviceForm {
    Path,       // a local device, or a link to one ("/dev/ttyUSB0", "tcp:/x")
    Remote,     // an address the link reaches: rfc2217://host:port or
                // tcp://host:port (see RemotePort::parseAddress)
    BadAddress, // written as a network address ("scheme://…") but not one of
                // those (another scheme, no port, a port out of range): an
                // open fails with a word on the forms that work
};
DeviceForm deviceForm(const QString &device);
// deviceForm(device) == DeviceForm::Remote.
bool isRemoteDevice(const QString &device);

// The user's choice of device for each port number, kept in the user's
// settings (the program's configuration file in the user's config folder).
namespace DeviceChoices {

// The device chosen for the port number; empty when none.
QString chosen(int portNumber);
// Remembers the choice; an empty device forgets it.
void choose(int portNumber, const QString &device);
// The device set for the port number by VANTOR_COMn; empty when unset.
QString fromEnvironment(int portNumber);

} // namespace DeviceChoices

// The device a port number reaches now (see above); empty when none.
QString resolveDevice(int portNumber);
