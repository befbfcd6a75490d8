// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/latestjob.h"
#include "serial/trafficlog.h"

#include <QFrame>
#include <QPointer>
#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

// The console's find bar (Ctrl+F in the transmit or receive window): finds
// text in the window it was opened for, forwards or backwards, with or
// without regard to case, and can highlight every match. While a traffic
// log runs it can search the whole log instead: the matching lines are
// listed over the window. Esc or its close button hides it again.
class FindBar : public QFrame
{
    Q_OBJECT
public:
    explicit FindBar(QWidget *parent = nullptr);
    ~FindBar() override;

    // Shows the bar for a window, with the field focused and its text
    // selected. logPath is the running traffic log's file; empty for none.
    void open(QPlainTextEdit *window, const QString &logPath);
    QPlainTextEdit *window() const { return m_window; }

    // Finds the next or previous match (wrapping around at the end) and
    // selects it; false when there is none.
    bool findNext();
    bool findPrevious();

    // The window's display was rebuilt: the highlights follow.
    void refreshHighlights();

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool find(bool backward);
    void searchLog();
    void searchDone(const TrafficLogMatches &found);
    void showLogMatches(const QStringList &lines, qsizetype total);
    bool caseSensitive() const;

    QPointer<QPlainTextEdit> m_window;
    QString m_logPath;
    QLineEdit *m_text = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_close = nullptr;
    QCheckBox *m_case = nullptr;
    QCheckBox *m_all = nullptr;
    QCheckBox *m_inLog = nullptr;
    QLabel *m_result = nullptr;
    QListWidget *m_logMatches = nullptr;
    LatestJob<TrafficLogMatches> m_search; // the latest log search: only its answer is shown
};
