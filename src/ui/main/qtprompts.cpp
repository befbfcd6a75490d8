// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/qtprompts.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

// parent may be null. Each dialog uses whatever parent is set when it is opened, so
// setParentWidget affects only later prompts.
QtPrompts::QtPrompts(QWidget *parent)
    : m_parent(parent)
{
}

void QtPrompts::setParentWidget(QWidget *parent)
{
    m_parent = parent;
}

Prompts::Answer QtPrompts::messageBox(const QString &text, Buttons buttons, Icon icon, const QString &title)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(title);
    // Messages are built with CR LF; a label shows LF alone as the line break.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box.setText(shown);
    // Plain text keeps characters such as < and & literal, so Qt does not treat the message as
    // rich text.
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    }
    switch (buttons) {
    case Buttons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    box.exec();
    // No button was clicked when the box was closed by Esc or the close box, and Cancel is not
    // listed here either. Both fall through to the return below: OKCancel and YesNoCancel give
    // Cancel, OK gives OK and YesNo gives No.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return Answer::OK;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: break;
    }
    // Closed by Esc or the window's close box.
    return buttons == Buttons::OK ? Answer::OK : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
}

// A cancelled box returns QString(), so the caller sees an empty answer.
QString QtPrompts::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    bool ok = false;
    QString shown = prompt;
    // The same CR LF to LF conversion as in messageBox.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QString answer = QInputDialog::getText(m_parent, title, shown, QLineEdit::Normal, defaultText, &ok);
    return ok ? answer : QString();
}

Prompts::FileAnswer QtPrompts::fileDialog(const FileRequest &request)
{
    QFileDialog dialog(m_parent, request.title, request.folder);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving always allows a new name. Opening requires an existing file only when mustExist is
    // set.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile
                                    : (request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setNameFilters(request.filters);
    // An index outside the list, such as -1 or one past the last filter, leaves the dialog's own
    // default filter selected.
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);

    FileAnswer answer;
    // A rejected dialog, or one that selected nothing, returns the answer as default-constructed.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.path = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    // indexOf gives -1 when the chosen filter is not in the list, for example when no filters were
    // given. That case is reported as filter 0.
    answer.filterIndex = request.filters.indexOf(dialog.selectedNameFilter());
    if (answer.filterIndex < 0)
        answer.filterIndex = 0;
    return answer;
}
