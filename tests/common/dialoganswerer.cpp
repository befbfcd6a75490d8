// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/dialoganswerer.h"

#include "common/controls.h"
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
    // Reached only by a value outside the enum's named ones.
    return QString();
}

DialogAnswerer::DialogAnswerer(Dialog *dialog)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
    // Polling every 2 ms, rather than waiting for a signal, still answers a modal dialog, because
    // timers keep firing inside the dialog's own event loop.
    m_timer->start(2);
}

void DialogAnswerer::poll()
{
    Dialog *d = m_dialog;
    // A hidden dialog is left alone, and no queued answer is used up for it.
    if (!d->isVisible())
        return;
    // The answer is taken before the display is known: each showing uses one queued answer, and an
    // empty queue means OK.
    const bool ok = answers.isEmpty() || answers.dequeue() == QLatin1String("OK");
    // Each display by the name the tests use for it and its frame's object name.
    const struct
    {
        const char *what;
        const char *frame;
    } frames[] = {{"ComFrame", "comPort"}, {"VQ140AddrFrame", "address"}, {"XferFrame", "buffer"}};
    QString what;
    QPushButton *cancel = nullptr;
    QPushButton *answer = nullptr;
    // The frames are checked in list order and the first visible one wins; its buttons are found
    // by the frame prefix, for example comPortOkButton.
    for (const auto &f : frames) {
        const QString frame = QString::fromLatin1(f.frame);
        if (!control<QFrame>(d, qPrintable(frame + QStringLiteral("Frame")))->isVisible())
            continue;
        what = QString::fromLatin1(f.what);
        cancel = control<QPushButton>(d, qPrintable(frame + QStringLiteral("CancelButton")));
        answer = ok ? control<QPushButton>(d, qPrintable(frame + QStringLiteral("OkButton"))) : cancel;
        break;
    }
    // No visible frame means a message, recorded by its tag; cancel stays null for messages, so a
    // message never gets the '!'.
    if (!answer) {
        what = messageTagName(d->messageTag());
        answer = control<QPushButton>(d, ok ? "messageOkButton" : "messageCancelButton");
    }
    if (cancel && !cancel->isEnabled())
        what += QLatin1Char('!');
    shown.append(what);
    answer->click();
}
