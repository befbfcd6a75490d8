/*
 * Builds the folder window's script area, a caption above a plain-text box, and converts the
 * script between CR LF text and the box's LF lines. Closing the window also unchecks the View
 * menu's folder item.
 */
#include "windows/folder.h"

#include "app/commain.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

Folder::Folder(ComMain *main)
    : ChildWindow(main)
{
    setWindowTitle(QStringLiteral("Board Folder"));

    FileEntry = new QLabel(QStringLiteral(" Script File"), client());
    ScriptText = new QPlainTextEdit(client());
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FileEntry);
    layout->addWidget(ScriptText);
}

QString Folder::scriptText() const
{
    QString text = ScriptText->toPlainText();
    // Each LF becomes CR LF, so "A\nB" comes back as "A\r\nB"; setScriptText undoes this.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void Folder::setScriptText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ScriptText->setPlainText(shown);
}

void Folder::TabTop_Click(int index)
{
    LastTab = index;
}

void Folder::Form_QueryUnload(bool &cancel)
{
    m_main->MenuViewFolder->setChecked(false);
    ChildWindow::Form_QueryUnload(cancel);
}
