#include "windows/boards.h"

#include "app/commain.h"

#include <QAction>

Boards::Boards(ComMain *main)
    : ChildWindow(main)
{
    setWindowTitle(QStringLiteral("Quellith Proto Board"));
}

void Boards::SelectImage()
{
}

void Boards::Form_QueryUnload(bool &cancel)
{
    m_main->MenuViewBoard->setChecked(false);
    ChildWindow::Form_QueryUnload(cancel);
}
