#include "app/commain.h"
#include "app/programfont.h"
#include "app/qtprompts.h"
#include "app/singleinstance.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantor"));
    QApplication::setOrganizationName(QStringLiteral("Quellith"));
    useProgramFont();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dialog/logo.svg")));

    // A second copy ends here, before it has created any window; the running
    // one is not disturbed.
    SingleInstance instance;
    if (!instance.tryAcquire())
        return 0;

    QtPrompts prompts;
    ComMain window(prompts);
    prompts.setParentWidget(&window);

    // The whole argument text names one script file. A bare name is looked
    // up in the program's folder; a name that exists relative to the current
    // folder (as a shell user types it) is made absolute first.
    QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    QString bare = commandLine;
    if (bare.endsWith(QLatin1Char('"')))
        bare.chop(1);
    if (bare.startsWith(QLatin1Char('"')))
        bare.remove(0, 1);
    bare = bare.trimmed();
    if (!bare.isEmpty() && QFileInfo(bare).isRelative() && QFileInfo(bare).isFile())
        commandLine = QFileInfo(bare).absoluteFilePath();
    window.MDIForm_Load(commandLine, QApplication::applicationDirPath());
    return app.exec();
}
