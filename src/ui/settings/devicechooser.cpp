// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/devicechooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Why a device typed in cannot be used; empty when it can. A path must be
// whole: the window may start in any folder (from the desktop, in the home
// folder), where a relative one would name nothing dependable.
QString problemWith(const QString &typed)
{
    // Remote addresses pass with no further check. A bad address gets its own message, and only a
    // path goes on to the whole-path test.
    switch (deviceForm(typed)) {
    case DeviceForm::Remote:
        return QString();
    case DeviceForm::BadAddress:
        return QStringLiteral("Not a valid address: write rfc2217://host:port or tcp://host:port.");
    case DeviceForm::Path:
        break;
    }
    // "ttyUSB0" or "dev/ttyUSB0" is refused, while "/dev/ttyUSB0" passes whether or not it exists.
    if (!QDir::isAbsolutePath(typed))
        return QStringLiteral("Write the device's whole path, such as /dev/ttyUSB0.");
    return QString();
}

// What a typed device that can be used is, as far as can be told now.
QString describeTyped(const QString &typed)
{
    // A remote device is described without trying to reach it.
    if (isRemoteDevice(typed))
        return QStringLiteral("A port on another machine.");
    const QFileInfo info(typed);
    // A missing path is only described, not refused: the device may be plugged in before the new
    // window opens it.
    if (!info.exists())
        return QStringLiteral("Not present now.");
    // The two paths differ when the typed path leads through a symbolic link, and the note then
    // shows where it really leads.
    if (info.canonicalFilePath() != info.absoluteFilePath())
        return QStringLiteral("Present now:\n") + info.canonicalFilePath();
    return QStringLiteral("Present now.");
}

} // namespace

DeviceChooser::DeviceChooser(const QList<SerialDevice> &present, QWidget *parent)
    : QDialog(parent)
    , m_present(present)
{
    setWindowTitle(QStringLiteral("New Window for Another Board"));

    auto *heading = new QLabel(
        QStringLiteral("Which board is the new window for? Choose its device, or type a path or an address."), this);
    heading->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const SerialDevice &d : m_present) {
        auto *item = new QListWidgetItem(d.label(), m_list);
        // The item shows the label but carries stableName; choice returns the stable name, never
        // the label.
        item->setData(Qt::UserRole, d.stableName);
        item->setToolTip(d.stableName);
    }
    if (m_present.isEmpty()) {
        // Says so in the list, and cannot be chosen.
        auto *none = new QListWidgetItem(QStringLiteral("No serial device present now."), m_list);
        // With no flags, the placeholder can be neither selected nor enabled, so it can never
        // become the choice.
        none->setFlags(Qt::NoItemFlags);
    }
    auto *fieldLabel = new QLabel(QStringLiteral("Or &type a device:"), this);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("/dev/ttyUSB0, rfc2217://host:port"));
    m_field->setToolTip(QStringLiteral(" A path, or rfc2217://host:port or tcp://host:port "));
    fieldLabel->setBuddy(m_field);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setDefault(true);

    heading->setObjectName(QStringLiteral("chooserHeading"));
    m_list->setObjectName(QStringLiteral("chooserList"));
    m_field->setObjectName(QStringLiteral("chooserField"));
    m_note->setObjectName(QStringLiteral("chooserNote"));
    m_ok->setObjectName(QStringLiteral("chooserOkButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("chooserCancelButton"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_list, 1);
    layout->addWidget(fieldLabel);
    layout->addWidget(m_field);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    // The dialog is at least about 60 average characters wide in its own font.
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &DeviceChooser::listChosen);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // A double-click on the placeholder does nothing.
        if (!(item->flags() & Qt::ItemIsSelectable))
            return;
        // Making the item current sends a selection change, and listChosen then empties the field,
        // so choice below comes from the list.
        m_list->setCurrentItem(item);
        if (!choice().isEmpty())
            accept();
    });
    // textEdited comes only from the user's typing, not from the clear() in listChosen, so
    // clearing the field does not in turn clear the list.
    connect(m_field, &QLineEdit::textEdited, this, &DeviceChooser::typed);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The first device is chosen, so that Enter takes it; with none, the
    // keyboard starts in the field.
    if (m_present.isEmpty()) {
        m_field->setFocus();
    } else {
        // Selecting row 0 already runs listChosen and refresh; the refresh below is still needed
        // for the case with no devices.
        m_list->setCurrentRow(0);
        m_list->setFocus();
    }
    refresh();
}

QString DeviceChooser::choice() const
{
    const QString typed = m_field->text().trimmed();
    // Typed text wins over the list. Text with a problem gives an empty choice even if a row were
    // selected.
    if (!typed.isEmpty())
        return problemWith(typed).isEmpty() ? typed : QString();
    const QList<QListWidgetItem *> chosen = m_list->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->data(Qt::UserRole).toString();
}

std::optional<QString> DeviceChooser::ask(QWidget *parent, const QList<SerialDevice> &present)
{
    DeviceChooser chooser(present, parent);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString chosen = chooser.choice();
    // An empty choice after acceptance is treated like Cancel, so a caller never receives an empty
    // device.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

// One choice at a time: a device taken from the list replaces what was
// typed, and typing leaves the list without a choice.
void DeviceChooser::listChosen()
{
    // The field is cleared only when a row is really selected. Clearing the selection from typed()
    // leaves an empty selection and keeps the text.
    if (!m_list->selectedItems().isEmpty())
        m_field->clear();
    refresh();
}

void DeviceChooser::typed()
{
    // Blanks alone do not count as typing, so they leave the list's choice in place.
    if (!m_field->text().trimmed().isEmpty())
        m_list->clearSelection();
    refresh();
}

void DeviceChooser::refresh()
{
    const QString typed = m_field->text().trimmed();
    const QString chosen = choice();
    // OK is enabled exactly when choice is non-empty, which makes Enter or OK always yield a
    // device.
    m_ok->setEnabled(!chosen.isEmpty());
    if (!typed.isEmpty()) {
        const QString problem = problemWith(typed);
        // Typed text shows either its problem or its description, never both.
        m_note->setText(problem.isEmpty() ? describeTyped(typed) : problem);
        return;
    }
    if (chosen.isEmpty()) {
        m_note->setText(m_present.isEmpty() ? QStringLiteral("Type the device's path or address.")
                                            : QStringLiteral("Choose a device, or type one."));
        return;
    }
    for (const SerialDevice &d : m_present) {
        if (d.stableName == chosen) {
            // The stable name is shown alone when it equals the location; otherwise the location
            // follows on a second line.
            m_note->setText(d.stableName == d.location ? d.location : d.stableName + QLatin1Char('\n') + d.location);
            return;
        }
    }
}
