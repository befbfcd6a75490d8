// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/windows/childwindow.h"

#include <QList>
#include <QString>

#include <functional>

class BoardPicture;
class ClickLabel;
class QFrame;
class QLabel;
class QMimeData;
class QMouseEvent;
class QPlainTextEdit;
class ScriptBox;

// The board folder: a strip of six coloured tabs; five hold the catalogue's
// boards by family (a name above a thumbnail; clicking a thumbnail chooses
// the board), the sixth, "Help", shows either the chosen board's setup tips
// or the script text.
class Folder : public ChildWindow
{
    Q_OBJECT
public:
    // picturedBoard: the tag of the board whose picture is on show;
    // dialogShown: whether the program's dialog is on screen.
    Folder(QWidget *parent, Globals &globals, std::function<QString()> picturedBoard,
           std::function<bool()> dialogShown);

    // The caption above the script: the script file's path, or
    // NoScriptFileCaption when the script has no file yet.
    QString scriptFileCaption() const;
    void setScriptFileCaption(const QString &caption);
    static const QString NoScriptFileCaption;

    // The script box's text, one character per byte, lines ended by CR LF.
    QString scriptText() const;
    void setScriptText(const QString &text);

    // Where a dragged file is: over the window (not dropped yet), dropped on
    // the script box or the tips, or dropped on the console's input line,
    // which also runs it.
    enum class DropSource { Over, Drop, Run };
    // A file dragged over or dropped; effect is lowered to IgnoreAction when
    // the drop is refused. A drop asks for the file through fileDropped.
    void DragDropFile(const QMimeData *data, Qt::DropAction &effect, DropSource source);

    // What a drag from the script box carries: the whole script (Ctrl with
    // the left button) or the selection (Ctrl with the right button).
    enum class ScriptDrag { None, WholeScript, Selection };
    // The type of such a drag's data, and the kind of drag data holds (None
    // for any other data).
    static const QString ScriptDragType;
    static ScriptDrag scriptDragKind(const QMimeData *data);

    // The Help tab shows the setup tips (title and text), or the script
    // (the file caption and the script box).
    void showTips();
    void showScript();

    // The tips on the Help tab: the title (the text below moves down when
    // it needs two lines) and the text, lines ended by the program's line end.
    void setTips(const QString &title, const QString &text);
    QString tipsTitle() const;

    // The script box, for the script files and downloads.
    ScriptBox *scriptBox() const { return ScriptText; }

    // Shows the tab of this index (0..5); the Help tab clicked again
    // switches between the tips and the script.
    void TabTop_Click(int index);
    // Whether the Help tab was the one clicked last, so that bringing it up
    // again counts as a click on it.
    bool isHelpTabUp() const { return LastTab == 5; }

    // Tab captions by index, and the fill colour of each tab.
    static const QStringList TabCaptions;
    static QColor tabColor(int index);

    // Marks (or unmarks) a board's thumbnail and name as the chosen one.
    void markBoard(int row, bool chosen);
    bool isBoardMarked(int row) const;

    // Whether a download runs: dropped files are then refused.
    void setDownloadRunning(bool running) { m_downloadRunning = running; }

signals:
    // A script file was dropped; run: it should run once opened.
    void fileDropped(const QString &file, bool run);
    // The user closed the folder; it is hidden already.
    void closed();
    // The thumbnail of this catalogue row was clicked.
    void boardClicked(int row);
    // The tips of this board tag should be shown.
    void tipsWanted(const QString &tag);
    // The Help tab should show the tips, or the script.
    void tipsViewWanted();
    void scriptViewWanted();
    // The console's input line should take the keyboard focus (if shown).
    void inputFocusWanted();
    // A drag of the script's selection starts: the input line takes the
    // keyboard focus.
    void selectionDragStarting();
    // The folder's outer width changed, in twips (the bar beside it follows).
    void widthChanged(double width);

protected:
    void Form_Load();
    void Form_Resize() override;
    void Form_QueryUnload(bool &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A click on the Help tab's content.
    void ClickHelpTab();
    // Sets the tips title's height to what its caption needs at its width.
    void fitTitleHeight();

    void buildControls();
    void BdImage_Click(int index);
    bool fileDragEvent(QEvent *event);
    void ScriptText_MouseDown(QMouseEvent *event, bool &handled);
    QFrame *frameOfTab(const QString &caption) const;

    // Controls; tests find them by their object names. Board thumbnails and
    // names are indexed by catalogue row (separator rows have none).
    QFrame *HelpFrame = nullptr;
    QList<BoardPicture *> BdImage;
    QList<QLabel *> BdLabel;
    ClickLabel *HelpTitle = nullptr;
    QPlainTextEdit *HelpText = nullptr;
    ScriptBox *ScriptText = nullptr;
    QFrame *TabFrame = nullptr;
    QList<QFrame *> TabShape;
    QList<ClickLabel *> TabTop;
    QFrame *TabLine = nullptr;
    QList<QFrame *> TabFrames; // StepFrame, Stp2Frame, LCDframe, LEDframe, MiscFrame, HelpFrame
    ClickLabel *FileEntry = nullptr;

    // The index of the tab clicked last; -1 until one is.
    int LastTab = -1;

    std::function<QString()> m_picturedBoard;
    std::function<bool()> m_dialogShown;
    bool m_downloadRunning = false;
    bool m_releaseEndsDoubleClick = false;
    ScriptDrag m_drag = ScriptDrag::None; // the drag from the script box under way
};
