#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QString>

#include <functional>

class QTimer;

// A transmit or receive window. Its text, as the program reads and writes
// it, is kept here exactly (one character per byte, CR LF line ends); the
// display follows at most 25 times a second (less often when it is slow
// to follow), so a flood of received text costs string work only, not a
// redraw per byte.
class ConsoleBox : public QPlainTextEdit
{
    Q_OBJECT
signals:
    // The display was brought up to date (its highlights are gone).
    void displayUpdated();

public:
    explicit ConsoleBox(QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // Cuts the text to its newest count characters, "... " before them.
    void keepNewest(qsizetype count);
    // Appends at the end; the window scrolls to the newest text.
    void appendText(const QString &text);
    void clear();

    // Brings the display up to date now (normally done by a short timer).
    void syncDisplay();

    // Another way of showing the window: while one is set, the display
    // shows what it renders (anew after every change of the text) instead
    // of the text, which itself stays exactly as it is. Null: the text.
    void setAlternateView(std::function<QString()> render);
    bool showsAlternateView() const { return bool(m_render); }

private:
    void scheduleSync();
    void syncWhenDue();
    // Takes the first count characters of the text off the display as well,
    // with marker shown in their place.
    void cutDisplayedHead(qsizetype count, const QString &marker);

    QString m_text;
    qsizetype m_shown = 0;      // characters of m_text already on display
    bool m_replaced = false;    // the display must be rebuilt, not extended
    QTimer *m_syncTimer = nullptr;
    QElapsedTimer m_sinceChange; // since the text last changed
    QElapsedTimer m_behindSince; // since the display last fell behind the text
    std::function<QString()> m_render;
};
