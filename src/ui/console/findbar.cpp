// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/console/findbar.h"

#include "serial/trafficlog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>

namespace {

// The most matches highlighted in a window, and listed from a log.
constexpr int MaxHighlights = 10000;
// It is handed to searchTrafficLog as the limit on lines returned; the total can still be larger,
// and showLogMatches then reports how many were left out.
constexpr qsizetype MaxListed = 500;

// Builds a flat (auto-raised) tool button owned by parent; the object name is given as Latin-1
// text.
QToolButton *button(const QString &text, const QString &tip, const char *name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    return b;
}

} // namespace

FindBar::FindBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setPlaceholderText(QStringLiteral("Find"));
    m_previous = button(QStringLiteral("<"), QStringLiteral(" Find the previous match (Shift+Enter) "), "findPrevious", this);
    m_next = button(QStringLiteral(">"), QStringLiteral(" Find the next match (Enter) "), "findNext", this);
    m_close = button(QStringLiteral("x"), QStringLiteral(" Close the find bar (Esc) "), "findClose", this);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("findResult"));
    m_case = new QCheckBox(QStringLiteral("Case"), this);
    m_case->setObjectName(QStringLiteral("findCase"));
    m_all = new QCheckBox(QStringLiteral("All"), this);
    m_all->setObjectName(QStringLiteral("findAll"));
    m_all->setToolTip(QStringLiteral(" Highlight every match "));
    m_inLog = new QCheckBox(QStringLiteral("Whole log"), this);
    m_inLog->setObjectName(QStringLiteral("findInLog"));
    m_inLog->setToolTip(QStringLiteral(" Search the whole traffic log instead of the window "));
    // The list is a sibling of the bar, not a child, so that showLogMatches can lay it over the
    // window using the window's geometry (coordinates in the shared parent). Hiding the bar
    // therefore does not hide it, which is why hideEvent hides it explicitly.
    m_logMatches = new QListWidget(parentWidget());
    m_logMatches->setObjectName(QStringLiteral("logMatches"));
    m_logMatches->hide();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 1, 2, 1);
    grid->setSpacing(2);
    grid->addWidget(m_text, 0, 0);
    grid->addWidget(m_previous, 0, 1);
    grid->addWidget(m_next, 0, 2);
    grid->addWidget(m_close, 0, 3);
    auto *options = new QHBoxLayout;
    options->setSpacing(6);
    options->addWidget(m_case);
    options->addWidget(m_all);
    options->addWidget(m_inLog);
    options->addWidget(m_result, 1);
    grid->addLayout(options, 1, 0, 1, 4);

    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    // Every way the bar closes goes through hide(), so hideEvent does the cleanup for the button
    // as well.
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);
    connect(m_text, &QLineEdit::returnPressed, this, [this] {
        // Shift+Enter goes back; Enter goes on.
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
    });
    // Typing drops the last result and recounts the highlights, so with All checked the count
    // follows each keystroke.
    connect(m_text, &QLineEdit::textChanged, this, [this] {
        m_result->clear();
        refreshHighlights();
    });
    connect(m_case, &QCheckBox::toggled, this, &FindBar::refreshHighlights);
    connect(m_all, &QCheckBox::toggled, this, &FindBar::refreshHighlights);
    // Unchecking hides a list left from an earlier log search; checking it shows nothing until the
    // next find.
    connect(m_inLog, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            m_logMatches->hide();
    });
}

FindBar::~FindBar() = default;

void FindBar::open(QPlainTextEdit *window, const QString &logPath)
{
    // Highlights belong to one window, and refreshHighlights only ever sets them on m_window, so
    // the previous window's highlights are cleared here or they would stay.
    if (m_window && m_window != window)
        m_window->setExtraSelections({});
    m_window = window;
    m_logPath = logPath;
    // Without a log the box is disabled and unchecked, so it never shows a choice that find()
    // would ignore.
    m_inLog->setEnabled(!logPath.isEmpty());
    if (logPath.isEmpty())
        m_inLog->setChecked(false);
    m_result->clear();
    show();
    raise();
    m_text->setFocus();
    m_text->selectAll();
    // This comes after show() because refreshHighlights only highlights while the bar is visible.
    refreshHighlights();
}

bool FindBar::caseSensitive() const
{
    return m_case->isChecked();
}

bool FindBar::findNext()
{
    return find(false);
}

bool FindBar::findPrevious()
{
    return find(true);
}

bool FindBar::find(bool backward)
{
    const QString text = m_text->text();
    // m_window is a QPointer, so a window destroyed since open() reads as null here.
    if (text.isEmpty() || !m_window)
        return false;
    // This returns true as soon as the search starts; the answer arrives later in searchDone.
    if (m_inLog->isChecked() && !m_logPath.isEmpty()) {
        searchLog();
        return true;
    }
    QTextDocument::FindFlags flags;
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (caseSensitive())
        flags |= QTextDocument::FindCaseSensitively;
    bool found = m_window->find(text, flags);
    // The window searches from its cursor. Example: forward from after the last "ok", nothing is
    // found, so the cursor jumps to Start and the second search selects the first "ok". A second
    // failure means there is no match at all.
    if (!found) {
        // Round the end, and once more from there.
        QTextCursor cursor = m_window->textCursor();
        cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        m_window->setTextCursor(cursor);
        found = m_window->find(text, flags);
    }
    m_result->setText(found ? QString() : QStringLiteral("Not found"));
    return found;
}

void FindBar::refreshHighlights()
{
    if (!m_window)
        return;
    QList<QTextEdit::ExtraSelection> marks;
    const QString text = m_text->text();
    // Unless the bar is visible, All is checked and the field has text, marks stays empty, so the
    // call below removes every highlight; the result label is then left as it was.
    if (isVisible() && m_all->isChecked() && !text.isEmpty()) {
        QTextDocument::FindFlags flags;
        if (caseSensitive())
            flags |= QTextDocument::FindCaseSensitively;
        QTextCharFormat look;
        look.setBackground(QColor(255, 236, 120));
        // Each search starts at the end of the previous match, so matches never overlap. Example:
        // "aa" in "aaaa" is found at 0 and at 2, which makes 2 matches.
        QTextCursor at = m_window->document()->find(text, 0, flags);
        // At the cap the search stops, and the label then reads "10000 found" even if there are
        // more.
        while (!at.isNull() && marks.size() < MaxHighlights) {
            marks.append({at, look});
            at = m_window->document()->find(text, at, flags);
        }
        m_result->setText(marks.isEmpty() ? QStringLiteral("Not found")
                                          : QStringLiteral("%1 found").arg(marks.size()));
    }
    m_window->setExtraSelections(marks);
}

// The log may be large: it is read on the thread pool, and only the
// answer to the latest search is shown.
void FindBar::searchLog()
{
    m_result->setText(QStringLiteral("Searching the log ..."));
    const QString path = m_logPath;
    // The log is searched as bytes, so the field's text goes in as Latin-1 bytes.
    const QByteArray needle = m_text->text().toLatin1();
    const bool exact = caseSensitive();
    // The job captures copies of the path, needle and case choice, never the widgets, and runs off
    // the GUI thread; the answer comes back through searchDone.
    m_search.start(
        this, [path, needle, exact] { return searchTrafficLog(path, needle, exact, MaxListed); },
        [this](TrafficLogMatches found) { searchDone(found); });
}

void FindBar::searchDone(const TrafficLogMatches &found)
{
    // An answer that arrives after the bar was hidden is dropped, so it cannot bring the list
    // back.
    if (!isVisible())
        return;
    if (!found.error.isEmpty()) {
        m_result->setText(QStringLiteral("The log cannot be read: ") + found.error);
        return;
    }
    showLogMatches(found.shown, found.total);
}

void FindBar::showLogMatches(const QStringList &lines, qsizetype total)
{
    // Example: total 742 with 500 lines gives "742 in the log, the first 500 listed"; total 0
    // gives "Not in the log".
    m_result->setText(total == 0 ? QStringLiteral("Not in the log")
                      : total > lines.size()
                          ? QStringLiteral("%1 in the log, the first %2 listed").arg(total).arg(lines.size())
                          : QStringLiteral("%1 in the log").arg(total));
    m_logMatches->clear();
    m_logMatches->addItems(lines);
    if (m_window && total > 0) {
        m_logMatches->setGeometry(m_window->geometry());
        m_logMatches->show();
        m_logMatches->raise();
    } else {
        m_logMatches->hide();
    }
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the bar and goes no further: in the console it would
    // also stop a running download.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

void FindBar::hideEvent(QHideEvent *event)
{
    // Esc, the close button and a hidden parent all end here: the list and the highlights go, and
    // the focus returns to the window.
    QFrame::hideEvent(event);
    m_logMatches->hide();
    if (m_window) {
        m_window->setExtraSelections({});
        m_window->setFocus();
    }
    emit closed();
}
