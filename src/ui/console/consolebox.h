// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextCursor>

#include <functional>
#include <optional>

class ClickLabel;
class SteadyScrollBar;
class QTimer;

// A transmit or receive window. Its text, as the program reads and writes
// it, is kept here exactly (one character per byte, CR LF line ends); the
// display follows at most 25 times a second (less often when it is slow
// to follow), so a flood of received text costs string work only, not a
// redraw per byte.
//
// The view follows the newest text only while it is at the end. A reader
// who scrolled up keeps the lines they see (also when the oldest text is
// cut, as far as those lines are left) and their selection; a mark over the
// foot of the window says that text arrived below. Scrolling to the end,
// End or Ctrl+End in the window, a click on the mark or followEnd() follow
// the end again.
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
    // Appends at the end; a window that follows the end scrolls to it.
    void appendText(const QString &text);
    void clear();

    // Brings the display up to date now (normally done by a short timer).
    void syncDisplay();

    // Another way of showing the window: while one is set, the display
    // shows what it renders (anew after every change of the text) instead
    // of the text, which itself stays exactly as it is. Null: the text.
    void setAlternateView(std::function<QString()> render);
    bool showsAlternateView() const { return bool(m_render); }

    // Whether the view follows the newest text.
    bool followsEnd() const { return m_following; }
    // Shows the newest text and follows it from now on.
    void followEnd();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void useUnshapedFont();
    // Where the reader is in the display, by line: what is at the top of the
    // view and what is selected, as block numbers and columns.
    struct Place
    {
        int topBlock = 0;
        int topLine = 0; // the line of a wrapped block
        QStringList shown; // the text of the blocks in view, from the top
        int anchorBlock = -1, anchorColumn = 0, positionBlock = -1, positionColumn = 0;
    };
    Place place() const;
    // Puts the place back into a display built anew, shifted by the number
    // of blocks its text lost at the top (knownShift, negative, or else
    // found by the lines shown).
    void restorePlace(const Place &place, bool keepTop, std::optional<int> knownShift);
    // The top line of the view, as a cursor the document keeps in step
    // with its changes; and the scroll value that puts it back on top.
    QTextCursor topCursor() const;
    void scrollToLineOf(const QTextCursor &at);
    bool holdsPlace() const;
    void setFollowing(bool following);
    void scrolled(int value);
    void placeMark();

    void scheduleSync();
    void syncWhenDue();
    // Replaces the display's first headLength characters with head and its
    // characters from tailFrom on with tail, keeping the reader's place;
    // false when that changes nothing.
    bool editDisplay(int headLength, const QString &head, int tailFrom, const QString &tail, bool hold);
    // Characters at the end of the text not yet on display (while the
    // display is edited, not built anew).
    qsizetype unshownLength() const;

    QString m_text;
    qsizetype m_shown = 0;      // characters of m_text already on display
    bool m_replaced = false;    // the display must be built anew, not edited
    // Cuts since the last update that took displayed text only: how many
    // characters of it went from the start (and how many display characters
    // that is), and whether the text now starts with a marker of its own.
    qsizetype m_headCut = 0;
    qsizetype m_headCutShown = 0;
    bool m_headMarked = false;
    QTimer *m_syncTimer = nullptr;
    int m_syncInterval = 0;      // ms from a change to the update that shows it, at most
    QElapsedTimer m_sinceSync;   // since the display was last brought up to date
    bool m_waitingForPause = false; // a large update waits for the text to pause
    QElapsedTimer m_sinceChange; // since the text last changed
    QElapsedTimer m_behindSince; // since the display last fell behind the text
    std::function<QString()> m_render;
    QString m_rendered; // what the other view showed at the last update
    bool m_following = true;  // the view shows, and keeps showing, the end
    bool m_adjusting = false; // the view is moved by the display, not the reader
    bool m_mouseHeld = false; // a button is down in the window (a selection being made)
    // Display lines cut from the top since the display was last updated;
    // known unless an alternate view or a new text came in between.
    qsizetype m_cutLines = 0;
    bool m_cutLinesKnown = false;
    ClickLabel *m_newTextMark = nullptr;
    SteadyScrollBar *m_scrollBar = nullptr;
};
