#pragma once

#include "ui/windows/childwindow.h"

#include <QList>
#include <QString>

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
    explicit Folder(ComMain *main);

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

    void TabTop_Click(int index);
    void ClickHelpTab();
    void BdImage_Click(int index);

    // The index of the tab clicked last; -1 until one is.
    int LastTab = -1;

    // Tab captions by index, and the fill colour of each tab.
    static const QStringList TabCaptions;
    static QColor tabColor(int index);

    // Controls. Board thumbnails and names are indexed by catalogue row
    // (separator rows have none).
    QFrame *TabFrame = nullptr;
    QList<QFrame *> TabShape;
    QList<ClickLabel *> TabTop;
    QFrame *TabLine = nullptr;
    QList<QFrame *> TabFrames; // StepFrame, Stp2Frame, LCDframe, LEDframe, MiscFrame, HelpFrame
    QFrame *HelpFrame = nullptr;
    QList<BoardPicture *> BdImage;
    QList<QLabel *> BdLabel;
    ClickLabel *HelpTitle = nullptr;
    QPlainTextEdit *HelpText = nullptr;
    ClickLabel *FileEntry = nullptr;
    ScriptBox *ScriptText = nullptr;

    // Sets the tips title's height to what its caption needs at its width.
    void fitTitleHeight();

    // Marks (or unmarks) a board's thumbnail and name as the chosen one.
    void markBoard(int row, bool chosen);
    bool isBoardMarked(int row) const;

signals:
    // A script file was dropped; run: it should run once opened.
    void fileDropped(const QString &file, bool run);

protected:
    void Form_Load();
    void Form_Resize() override;
    void Form_QueryUnload(bool &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    bool fileDragEvent(QEvent *event);
    void ScriptText_MouseDown(QMouseEvent *event, bool &handled);
    QFrame *frameOfTab(const QString &caption) const;

    bool m_releaseEndsDoubleClick = false;
    ScriptDrag m_drag = ScriptDrag::None; // the drag from the script box under way
};
