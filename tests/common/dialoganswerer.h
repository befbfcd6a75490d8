// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QQueue>
#include <QStringList>

class Dialog;
class QTimer;
enum class MessageTag;

// The tag's name as the tests write it: "AutoBaud", "Load", ...; empty for None.
QString messageTagName(MessageTag tag);

// Answers the settings dialog whenever it comes up during a test: records
// what was shown (the frame, or the message's tag) and whether its Cancel
// button could be pressed, then presses OK, or the next answer queued.
class DialogAnswerer : public QObject
{
    Q_OBJECT
public:
    explicit DialogAnswerer(Dialog *dialog);

    // "OK" or "Cancel", used in order; OK when the queue is empty.
    QQueue<QString> answers;
    // One entry per display: "ComFrame", "VQ140AddrFrame", "XferFrame" or the
    // message tag ("AutoBaud", "Revert", ...); a "!" is appended when the
    // frame's Cancel button was disabled.
    QStringList shown;

private:
    void poll();

    Dialog *m_dialog;
    QTimer *m_timer;
};
