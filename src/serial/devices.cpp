// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/devices.h"

#include "serial/remoteport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>

#include <algorithm>
#include <utility>

namespace {

QString kernelName(const QString &location)
{
    // "/dev/ttyUSB0" gives "ttyUSB0".
    return QFileInfo(location).fileName();
}

// USB and ACM adapters are what a board is usually plugged into, so they
// count first.
int deviceRank(const QString &name)
{
    // Any other name, ttyS ones included, ranks 2.
    if (name.startsWith(QLatin1String("ttyUSB")))
        return 0;
    if (name.startsWith(QLatin1String("ttyACM")))
        return 1;
    return 2;
}

bool isBuiltInPort(const QString &name)
{
    // Any name that begins with "ttyS" counts.
    return name.startsWith(QLatin1String("ttyS"));
}

// ttyUSB2 before ttyUSB10.
bool naturalLess(const QString &a, const QString &b)
{
    // Splits off the trailing digits: "ttyUSB10" gives ("ttyUSB", 10), and a name without digits
    // gives (name, 0). Prefixes compare first, then numbers.
    auto split = [](const QString &s) {
        qsizetype i = s.size();
        while (i > 0 && s.at(i - 1).isDigit())
            --i;
        return std::make_pair(s.left(i), s.mid(i).toLongLong());
    };
    return split(a) < split(b);
}

QString choiceKey(int portNumber)
{
    // Port 1 is kept under "Ports/com1".
    return QStringLiteral("Ports/com%1").arg(portNumber);
}

} // namespace

QString SerialDevice::label() const
{
    QString text = kernelName(location);
    if (!description.isEmpty())
        text += QStringLiteral(" - ") + description;
    if (!manufacturer.isEmpty())
        text += QStringLiteral(" (") + manufacturer + QLatin1Char(')');
    return text;
}

QList<SerialDevice> describeDevices(const QList<DeviceFacts> &facts, const QHash<QString, QString> &stableLinks)
{
    QList<SerialDevice> devices;
    for (const DeviceFacts &f : facts) {
        // The stable name starts as the location, so a device without a link keeps that.
        SerialDevice d{f.location, f.location, f.description, f.manufacturer};
        // Of several links to one device, the first by name: the choice must
        // not depend on the order a folder happens to list them in.
        QString best;
        for (auto it = stableLinks.cbegin(); it != stableLinks.cend(); ++it) {
            // QHash order is unspecified, so the smallest key is taken. Values are canonical
            // paths, so only an exact location matches.
            if (it.value() == f.location && (best.isEmpty() || it.key() < best))
                best = it.key();
        }
        if (!best.isEmpty())
            d.stableName = best;
        devices.append(d);
    }
    // Stable, so devices that tie keep their order in facts.
    std::stable_sort(devices.begin(), devices.end(), [](const SerialDevice &a, const SerialDevice &b) {
        const QString na = kernelName(a.location);
        const QString nb = kernelName(b.location);
        const int ra = deviceRank(na);
        const int rb = deviceRank(nb);
        return ra != rb ? ra < rb : naturalLess(na, nb);
    });
    return devices;
}

QHash<QString, QString> stableLinksIn(const QString &folder)
{
    QHash<QString, QString> links;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink())
            continue;
        const QString target = entry.canonicalFilePath();
        // An empty canonical path means the target is missing, and such a dangling link is
        // skipped.
        if (!target.isEmpty())
            links.insert(entry.absoluteFilePath(), target);
    }
    return links;
}

QList<SerialDevice> presentDevices()
{
    QList<DeviceFacts> facts;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &p : ports)
        facts.append({p.systemLocation(), p.description(), p.manufacturer()});
    return describeDevices(facts, stableLinksIn(QStringLiteral("/dev/serial/by-id")));
}

QList<DeviceFacts> ttyDevicesIn(const QString &ttyClassFolder)
{
    QList<DeviceFacts> facts;
    const QDir folder(ttyClassFolder);
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        // Only entries with a device/driver are taken.
        if (!QFileInfo::exists(folder.filePath(name + QStringLiteral("/device/driver"))))
            continue;
        // sysfs writes a "/" of the device's name as "!".
        QString node = name;
        // A name "a!b" gives "/dev/a/b".
        node.replace(QLatin1Char('!'), QLatin1Char('/'));
        facts.append({QStringLiteral("/dev/") + node, QString(), QString()});
    }
    return facts;
}

QList<SerialDevice> countedDevices()
{
    const QString ttyClass = QStringLiteral("/sys/class/tty");
    // Without the sysfs folder, the slower QSerialPortInfo list is used.
    if (!QFileInfo(ttyClass).isDir())
        return presentDevices();
    return describeDevices(ttyDevicesIn(ttyClass), stableLinksIn(QStringLiteral("/dev/serial/by-id")));
}

QString automaticDevice(int portNumber, const QList<SerialDevice> &present)
{
    if (portNumber < 1)
        return QString();
    int counted = 0;
    for (const SerialDevice &d : present) {
        // Built-in ports are skipped without being counted. With ttyUSB0, ttyACM0 and ttyS0, port
        // 2 reaches ttyACM0 and port 3 nothing.
        if (isBuiltInPort(kernelName(d.location)))
            continue;
        if (++counted == portNumber)
            return d.stableName;
    }
    return QString();
}

DeviceForm deviceForm(const QString &device)
{
    // Strings like "tcp:/x" have no "//" and stay paths.
    if (RemotePort::parseAddress(device))
        return DeviceForm::Remote;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(device).hasMatch() ? DeviceForm::BadAddress : DeviceForm::Path;
}

bool isRemoteDevice(const QString &device)
{
    return deviceForm(device) == DeviceForm::Remote;
}

QString deviceShortName(const QString &device)
{
    if (device.isEmpty())
        return QString();
    if (deviceForm(device) != DeviceForm::Path)
        return device.mid(device.indexOf(QLatin1String("://")) + 3);
    const QLatin1String dev("/dev/");
    QString path = device;
    const QFileInfo info(device);
    // Only links under /dev are followed. A link elsewhere, or one whose target is gone, shows its
    // own name.
    if (info.isSymLink() && device.startsWith(dev)) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            path = target;
    }
    // Devices by their name under /dev ("ttyUSB0", "pts/3"), anything else
    // by its file name.
    return path.startsWith(dev) ? path.mid(dev.size()) : QFileInfo(path).fileName();
}

namespace DeviceChoices {

QString chosen(int portNumber)
{
    return QSettings().value(choiceKey(portNumber)).toString();
}

void choose(int portNumber, const QString &device)
{
    QSettings settings;
    if (device.isEmpty())
        settings.remove(choiceKey(portNumber));
    else
        settings.setValue(choiceKey(portNumber), device);
    // Written at once, so another process that reads the choice sees it.
    settings.sync();
}

QString fromEnvironment(int portNumber)
{
    // For port 2 the variable is VANTOR_COM2, decoded as local 8-bit text.
    const QByteArray set = qgetenv(QStringLiteral("VANTOR_COM%1").arg(portNumber).toLatin1().constData());
    return QString::fromLocal8Bit(set);
}

} // namespace DeviceChoices

QString resolveDevice(int portNumber)
{
    if (portNumber < 1)
        return QString();
    // The environment wins, then the saved choice, then counting the devices present on every
    // call.
    const QString set = DeviceChoices::fromEnvironment(portNumber);
    if (!set.isEmpty())
        return set;
    const QString chosen = DeviceChoices::chosen(portNumber);
    if (!chosen.isEmpty())
        return chosen;
    return automaticDevice(portNumber, countedDevices());
}

QString deviceIdentity(const QString &device)
{
    // For a remote port, host in small letters and port number, e.g. "board:4000".
    if (const std::optional<RemotePort::Address> address = RemotePort::parseAddress(device))
        return QStringLiteral("%1:%2").arg(address->host.toLower()).arg(address->port);
    const QString target = QFileInfo(device).canonicalFilePath();
    // The canonical path is empty when nothing exists at device; then the name is only cleaned.
    return target.isEmpty() ? QDir::cleanPath(device) : target;
}

QString deviceLockName(const QString &kind, const QString &device)
{
    const QByteArray hash = QCryptographicHash::hash(deviceIdentity(device).toUtf8(), QCryptographicHash::Sha256);
    // The first 24 hex digits of the identity's SHA-256, so every name of one device gives one
    // lock name and the result stays a plain file name.
    return QStringLiteral("vantor-%1-%2").arg(kind, QString::fromLatin1(hash.toHex().left(24)));
}

QString portLockFileName(const QString &device)
{
    return deviceLockName(QStringLiteral("port"), device) + QStringLiteral(".lock");
}
