// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/devicepanel.h"

#include "ui/windows/pixels.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

// The first item of every list; its item data is an empty string, which shownChoice() then reports
// as Automatic.
const QString automaticLabel = QStringLiteral("Automatic");

} // namespace

DevicePanel::DevicePanel(QWidget *parent)
    : QWidget(parent)
{
    m_heading = new QLabel(this);
    setTwipGeometry(m_heading, 0, 0, 3300, 200);
    m_box = new QComboBox(this);
    m_box->setEditable(true);
    // A typed text never becomes an item: it stays in the edit field, and shownChoice() reads it
    // from there.
    m_box->setInsertPolicy(QComboBox::NoInsert);
    m_box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_box->setMinimumContentsLength(12);
    m_box->lineEdit()->setPlaceholderText(QStringLiteral("/dev/ttyUSB0, rfc2217://host:port"));
    m_box->setToolTip(QStringLiteral(" A device present, or a path, or rfc2217://host:port or tcp://host:port "));
    setTwipGeometry(m_box, 0, 260, 3300, 330);
    m_detail = new QLabel(this);
    m_detail->setWordWrap(true);
    m_detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTwipGeometry(m_detail, 0, 680, 3300, 1300);

    m_heading->setObjectName(QStringLiteral("deviceHeading"));
    m_box->setObjectName(QStringLiteral("deviceBox"));
    m_detail->setObjectName(QStringLiteral("deviceDetail"));

    // Both signals record the shown choice; m_filling keeps the clearing and refilling done by
    // fillList() from storing half-built choices over the port's own.
    connect(m_box, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            keepShownChoice();
    });
    connect(m_box, &QComboBox::editTextChanged, this, [this] {
        if (!m_filling)
            keepShownChoice();
    });
}

void DevicePanel::start(int portNumber, const QList<SerialDevice> &present)
{
    m_present = present;
    m_choices.clear();
    // Zeroing m_port keeps showPort() from returning early when a new visit shows the port number
    // the last visit ended on.
    m_port = 0;
    // Numbers below 1 are shown as port 1.
    showPort(qMax(1, portNumber));
}

void DevicePanel::showPort(int portNumber)
{
    if (portNumber == m_port)
        return;
    m_port = portNumber;
    m_heading->setText(QStringLiteral("Device for COM%1").arg(portNumber));
    // A value from the environment overrides any choice: the box is disabled and shows it, and
    // nothing is stored in m_choices for that port.
    const QString set = DeviceChoices::fromEnvironment(portNumber);
    m_box->setEnabled(set.isEmpty());
    if (!set.isEmpty()) {
        fillList(set);
        return;
    }
    // The first time a port is shown in a visit, its remembered choice is read; later it shows
    // what was picked during this visit.
    if (!m_choices.contains(portNumber))
        m_choices.insert(portNumber, DeviceChoices::chosen(portNumber));
    fillList(m_choices.value(portNumber));
}

void DevicePanel::commit()
{
    for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it) {
        // Only ports the environment leaves free and whose choice differs from the remembered one
        // are written back.
        if (DeviceChoices::fromEnvironment(it.key()).isEmpty() && it.value() != DeviceChoices::chosen(it.key()))
            DeviceChoices::choose(it.key(), it.value());
    }
}

QString DevicePanel::shownChoice() const
{
    const int index = m_box->currentIndex();
    // The current item counts only while the edit text still equals its label; once the user types
    // something else, the typed text, trimmed, is the choice. Automatic selected gives "" from its
    // item data.
    if (index >= 0 && m_box->currentText() == m_box->itemText(index))
        return m_box->itemData(index).toString();
    return m_box->currentText().trimmed();
}

// The list: Automatic, the devices present, and the choice itself where it
// is none of them (a device unplugged now, a path, a remote address).
void DevicePanel::fillList(const QString &choice)
{
    m_filling = true;
    m_box->clear();
    m_box->addItem(automaticLabel, QString());
    // Starts at 0 (Automatic) for an empty choice, otherwise at -1 until a present device matches
    // it by stable name or by location.
    int selected = choice.isEmpty() ? 0 : -1;
    for (const SerialDevice &d : m_present) {
        m_box->addItem(d.label(), d.stableName);
        if (!choice.isEmpty() && (choice == d.stableName || choice == d.location))
            selected = m_box->count() - 1;
    }
    if (selected < 0) {
        // A choice no present device matches gets an item of its own, with itself as label and
        // data, so it still shows selected.
        m_box->addItem(choice, choice);
        selected = m_box->count() - 1;
    }
    m_box->setCurrentIndex(selected);
    // Cleared before updateDetail() so that the user's later edits are recorded again.
    m_filling = false;
    updateDetail();
}

void DevicePanel::keepShownChoice()
{
    // While the environment fixes the port the box is disabled and nothing is stored; m_port is 0
    // only before the first start().
    if (m_port > 0 && m_box->isEnabled())
        m_choices.insert(m_port, shownChoice());
    updateDetail();
}

void DevicePanel::updateDetail()
{
    // The same precedence as in showPort(): an environment value is shown as it is given.
    const QString set = DeviceChoices::fromEnvironment(m_port);
    if (!set.isEmpty()) {
        m_detail->setText(QStringLiteral("Set by VANTOR_COM%1:\n%2").arg(m_port).arg(set));
        return;
    }
    const QString choice = shownChoice();
    if (choice.isEmpty()) {
        // Counted as the port will count it when it opens.
        const QString now = automaticDevice(m_port, countedDevices());
        m_detail->setText(now.isEmpty() ? QStringLiteral("No adapter for this port number now.")
                                        : QStringLiteral("The adapter counted %1 now:\n%2").arg(m_port).arg(now));
        return;
    }
    for (const SerialDevice &d : m_present) {
        if (choice == d.stableName || choice == d.location) {
            // A device whose stable name is its location shows one line, any other shows both.
            m_detail->setText(d.stableName == d.location ? d.location : d.stableName + QLatin1Char('\n') + d.location);
            return;
        }
    }
    // Remote addresses are not checked for presence.
    if (isRemoteDevice(choice)) {
        m_detail->setText(QStringLiteral("A port on another machine."));
        return;
    }
    // A path of the user's: a pseudo-terminal, a link of their own.
    const QFileInfo info(choice);
    if (!info.exists())
        m_detail->setText(QStringLiteral("Not present now."));
    else if (info.canonicalFilePath() != info.absoluteFilePath())
        m_detail->setText(QStringLiteral("Present now:\n") + info.canonicalFilePath());
    else
        m_detail->setText(QStringLiteral("Present now."));
}
