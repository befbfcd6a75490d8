#include "common/dialoganswerer.h"

#include "ui/settings/dialog.h"

#include <QFrame>
#include <QPushButton>
#include <QTimer>

QString messageTagName(MessageTag tag)
{
    switch (tag) {
    case MessageTag::None: return QString();
    case MessageTag::AutoBaud: return QStringLiteral("AutoBaud");
    case MessageTag::AutoCR: return QStringLiteral("AutoCR");
    case MessageTag::AutoCTS: return QStringLiteral("AutoCTS");
    case MessageTag::AutoDTR: return QStringLiteral("AutoDTR");
    case MessageTag::Revert: return QStringLiteral("Revert");
    case MessageTag::Load: return QStringLiteral("Load");
    case MessageTag::HelpFile: return QStringLiteral("HelpFile");
    case MessageTag::About: return QStringLiteral("About");
    }
    return QString();
}

DialogAnswerer::DialogAnswerer(Dialog *dialog)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
    m_timer->start(2);
}

void DialogAnswerer::poll()
{
    Dialog *d = m_dialog;
    if (!d->isVisible())
        return;
    const bool ok = answers.isEmpty() || answers.dequeue() == QLatin1String("OK");
    const int button = ok ? 1 : 2;
    QString what;
    QPushButton *cancel = nullptr;
    if (d->ComFrame->isVisible()) {
        what = QStringLiteral("ComFrame");
        cancel = d->ComButton[2];
    } else if (d->VQ140AddrFrame->isVisible()) {
        what = QStringLiteral("VQ140AddrFrame");
        cancel = d->VQ140Button[2];
    } else if (d->XferFrame->isVisible()) {
        what = QStringLiteral("XferFrame");
        cancel = d->xferButton[2];
    } else {
        what = messageTagName(d->messageTag());
    }
    if (cancel && !cancel->isEnabled())
        what += QLatin1Char('!');
    shown.append(what);

    if (d->ComFrame->isVisible())
        d->ComButton_Click(button);
    else if (d->VQ140AddrFrame->isVisible())
        d->VQ140Button_Click(button);
    else if (d->XferFrame->isVisible())
        d->xferButton_Click(button);
    else
        d->MsgButton_Click(button);
}
