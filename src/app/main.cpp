#include "app/commain.h"
#include "app/programfont.h"
#include "app/qtprompts.h"
#include "app/singleinstance.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantor"));
    QApplication::setOrganizationName(QStringLiteral("Quellith"));
    useProgramFont();

    // A second copy ends here, before it has created any window; the running
    // one is not disturbed.
    SingleInstance instance;
    if (!instance.tryAcquire())
        return 0;

    QtPrompts prompts;
    ComMain window(prompts);
    prompts.setParentWidget(&window);

    // The whole argument text names one script file.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    window.MDIForm_Load(commandLine, QApplication::applicationDirPath());
    return app.exec();
}
