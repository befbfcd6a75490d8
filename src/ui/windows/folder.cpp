// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windows/folder.h"

#include "core/boards/boardcatalogue.h"
#include "core/program/globals.h"
#include "ui/windows/scriptbox.h"
#include "ui/windows/boardpicture.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/pixels.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QUrl>

namespace {

// The tab colours are written as &H00BBGGRR values: blue in the high byte.
QColor bgr(quint32 value)
{
    // Example: 0x00112233 gives red 0x33, green 0x22 and blue 0x11.
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

// The strip height in twips; board pages are moved to just below the strip once they hold a board.
constexpr double TabStripHeight = 255;

// Without auto-fill, the palette's Window colour would not be painted behind the widget.
void fill(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

const QColor ButtonText = QColor(0, 0, 0);
const QColor ChosenBlue = QColor(0, 0, 255);

} // namespace

const QString Folder::ScriptDragType = QStringLiteral("application/x-vantor-script");
const QString Folder::NoScriptFileCaption = QStringLiteral(" Script File");

namespace {
// These payloads under ScriptDragType tell the two script drags apart; the data carries only the
// kind, not the text.
const QByteArray WholeScriptDrag = QByteArrayLiteral("AllText");
const QByteArray SelectionDrag = QByteArrayLiteral("SelText");
} // namespace

Folder::ScriptDrag Folder::scriptDragKind(const QMimeData *data)
{
    // Missing data, a foreign format and an unknown payload all give None.
    if (!data || !data->hasFormat(ScriptDragType))
        return ScriptDrag::None;
    const QByteArray kind = data->data(ScriptDragType);
    return kind == WholeScriptDrag ? ScriptDrag::WholeScript
        : kind == SelectionDrag    ? ScriptDrag::Selection
                                   : ScriptDrag::None;
}

QString Folder::scriptFileCaption() const
{
    return FileEntry->text();
}

void Folder::setScriptFileCaption(const QString &caption)
{
    FileEntry->setText(caption);
}

// Index order matches tabColor and TabFrames; index 5, "Help", is the page that LastTab == 5 and
// isHelpTabUp refer to.
const QStringList Folder::TabCaptions = {QStringLiteral("Step"), QStringLiteral("Stp2"), QStringLiteral("LCD"),
                                         QStringLiteral("LED"),  QStringLiteral("Misc"), QStringLiteral("Help")};

QColor Folder::tabColor(int index)
{
    static const quint32 fills[] = {0x7EA2FE, 0xBDA8DB, 0x96F5A5, 0xC0FFFF, 0xCFC692, 0xE0E0E0};
    // Indexes out of range clamp: -1 gives the first colour and 9 gives the last.
    return bgr(fills[qBound(0, index, 5)]);
}

Folder::Folder(QWidget *parent, Globals &globals, std::function<QString()> picturedBoard,
               std::function<bool()> dialogShown)
    : ChildWindow(parent, globals)
    , m_picturedBoard(std::move(picturedBoard))
    , m_dialogShown(std::move(dialogShown))
{
    setWindowTitle(QStringLiteral("Board Folder"));
    // Form_Load needs the tab pages made by buildControls, because it finds each board's page by
    // its caption.
    buildControls();
    Form_Load();
}

void Folder::buildControls()
{
    QWidget *c = client();
    // The client also sees key presses that its children leave unaccepted and pass up, for the Esc
    // check in eventFilter.
    c->installEventFilter(this); // key preview

    TabFrame = new QFrame(c);
    TabFrame->setObjectName(QStringLiteral("tabStrip"));
    fill(TabFrame, bgr(0x404040));
    // Six shapes 600 twips apart span the strip's first 3600 twips; at 615 wide, neighbours
    // overlap by 15 until Form_Resize gives each a sixth.
    setTwipGeometry(TabFrame, 0, 0, 3600, TabStripHeight);
    for (int i = 0; i < 6; ++i) {
        auto *shape = new QFrame(TabFrame);
        shape->setObjectName(QStringLiteral("tabShape%1").arg(i));
        fill(shape, tabColor(i));
        setTwipGeometry(shape, 600 * i, 0, 615, TabStripHeight);
        TabShape.append(shape);
        auto *caption = new ClickLabel(TabCaptions[i], TabFrame);
        caption->setObjectName(QStringLiteral("tabCaption%1").arg(i));
        // Small enough to stay clear of the underline across the strip.
        QFont captionFont = caption->font();
        captionFont.setPointSizeF(7);
        caption->setFont(captionFont);
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        caption->setProperty("tag", QStringLiteral("-"));
        setTwipGeometry(caption, 600 * i, 0, 615, TabStripHeight);
        // i is captured by value, so each caption reports its own tab index.
        connect(caption, &ClickLabel::clicked, this, [this, i] { TabTop_Click(i); });
        TabTop.append(caption);
    }
    TabLine = new QFrame(TabFrame);
    TabLine->setObjectName(QStringLiteral("tabUnderline"));
    // The underline lies over the captions' lower edge; passing mouse events through keeps those
    // captions clickable.
    TabLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    // It starts in the Help tab's colour; TabTop_Click recolours it to the tab shown.
    fill(TabLine, tabColor(5));
    TabLine->setGeometry(0, px(210) - 2, px(3600), 5);

    for (int i = 0; i < 6; ++i) {
        auto *frame = new QFrame(c);
        frame->setObjectName(QStringLiteral("tabPage%1").arg(i));
        // The caption lets frameOfTab find a page from a catalogue row's TabName; tag counts the
        // boards Form_Load puts on the page.
        frame->setProperty("caption", TabCaptions[i]);
        frame->setProperty("tag", 0);
        fill(frame, i == 5 ? QColor(Qt::white) : bgr(0xE0E0E0));
        setTwipGeometry(frame, 0, i == 5 ? 240 : TabStripHeight, 3600, 3000);
        // Every page starts hidden; only TabTop_Click shows one.
        frame->hide();
        TabFrames.append(frame);
    }
    HelpFrame = TabFrames[5];

    HelpTitle = new ClickLabel(QStringLiteral("Board Setup Tips"), HelpFrame);
    HelpTitle->setObjectName(QStringLiteral("tipsTitle"));
    HelpTitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    HelpTitle->setWordWrap(true);
    QFont titleFont = HelpTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(10);
    HelpTitle->setFont(titleFont);
    setTwipGeometry(HelpTitle, 120, 120, 3000, 300);

    HelpText = new QPlainTextEdit(HelpFrame);
    HelpText->setObjectName(QStringLiteral("tipsText"));
    HelpText->setReadOnly(true);
    HelpText->setFrameShape(QFrame::NoFrame);
    HelpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HelpText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Mouse and drag events arrive at the viewport, while focus events arrive at the widget, so
    // both are filtered.
    HelpText->viewport()->installEventFilter(this);
    HelpText->installEventFilter(this);
    HelpText->setAcceptDrops(true);

    FileEntry = new ClickLabel(NoScriptFileCaption, HelpFrame);
    FileEntry->setObjectName(QStringLiteral("scriptFileCaption"));
    FileEntry->setAutoFillBackground(true);
    FileEntry->setBackgroundRole(QPalette::Base);
    setTwipGeometry(FileEntry, 45, 90, 3000, 255);

    ScriptText = new ScriptBox(HelpFrame);
    ScriptText->setObjectName(QStringLiteral("scriptBox"));
    ScriptText->installEventFilter(this);
    ScriptText->viewport()->installEventFilter(this);
    // Every change of the script box counts as unsaved (loading and New
    // clear the flag again afterwards).
    connect(ScriptText, &QPlainTextEdit::textChanged, this, [this] { m_globals.ScriptChanged = true; });

    for (ClickLabel *label : {HelpTitle, FileEntry}) {
        // A double click calls ClickHelpTab twice: once for its first click and once for the
        // double click, since ClickLabel skips the release that ends it.
        connect(label, &ClickLabel::clicked, this, &Folder::ClickHelpTab);
        connect(label, &ClickLabel::doubleClicked, this, &Folder::ClickHelpTab);
    }
    // Clicks on the Help page's bare area work like clicks on the title, through eventFilter.
    HelpFrame->installEventFilter(this);

    // The tips show at first; the script pane is hidden.
    ScriptText->hide();
    FileEntry->hide();
}

QFrame *Folder::frameOfTab(const QString &caption) const
{
    // The first page with a matching caption wins; for an unknown tab name this returns nullptr,
    // and Form_Load then puts the board on the client.
    for (QFrame *frame : TabFrames)
        if (frame->property("caption").toString() == caption)
            return frame;
    return nullptr;
}

// Builds a thumbnail and a name for every board of the catalogue, in the
// frame of the board's tab.
void Folder::Form_Load()
{
    // The maxima are gathered again over every non-separator row; Form_Resize scales each
    // thumbnail against MaxImageWidth.
    m_globals.MaxImageWidth = 0;
    m_globals.MaxImageHeight = 0;
    const BoardCatalogue &rows = m_globals.Catalogue;
    // One slot per row, with separator rows left null, so a list index is always a catalogue row.
    BdImage.fill(nullptr, m_globals.LastBoardIndex + 1);
    BdLabel.fill(nullptr, m_globals.LastBoardIndex + 1);
    for (int i = 0; i <= m_globals.LastBoardIndex; ++i) {
        const BoardEntry &row = rows[i];
        if (row.isSeparator())
            continue;
        QFrame *frame = frameOfTab(row.TabName);
        QWidget *parent = frame ? static_cast<QWidget *>(frame) : client();
        auto *image = new BoardPicture(parent);
        image->setObjectName(QStringLiteral("boardThumbnail%1").arg(i));
        image->setRow(i);
        image->setToolTip(row.Caption);
        image->setCursor(Qt::PointingHandCursor);
        connect(image, &BoardPicture::clicked, this, [this, i] { BdImage_Click(i); });
        auto *label = new QLabel(row.Caption, parent);
        label->setObjectName(QStringLiteral("boardName%1").arg(i));
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        QFont nameFont = label->font();
        nameFont.setPointSizeF(8);
        label->setFont(nameFont);
        setTwHeight(label, 255);
        BdImage[i] = image;
        BdLabel[i] = label;
        // Each board starts unmarked: no border, and its name in black.
        markBoard(i, false);

        m_globals.MaxImageHeight = qMax(m_globals.MaxImageHeight, row.ImageHeight);
        m_globals.MaxImageWidth = qMax(m_globals.MaxImageWidth, row.ImageWidth);
        if (frame) {
            frame->setProperty("tag", frame->property("tag").toInt() + 1);
            // A page is moved just below the strip once it holds a board.
            setTwTop(frame, twHeight(TabFrame));
        }
        // The tab name on both widgets lets Form_Resize pick each page's boards by comparing it
        // with the page caption.
        image->setProperty("tag", row.TabName);
        label->setProperty("tag", row.TabName);
    }
}

void Folder::markBoard(int row, bool chosen)
{
    // Rows out of range and separator rows, which have null slots, are ignored.
    if (row < 0 || row >= BdImage.size() || !BdImage[row])
        return;
    BdImage[row]->setBorder(chosen);
    QPalette p = BdLabel[row]->palette();
    p.setColor(QPalette::WindowText, chosen ? ChosenBlue : ButtonText);
    BdLabel[row]->setPalette(p);
}

bool Folder::isBoardMarked(int row) const
{
    return row >= 0 && row < BdImage.size() && BdImage[row] && BdImage[row]->hasBorder();
}

void Folder::Form_Resize()
{
    // No layout while the window is minimized or hidden.
    if (window()->isMinimized() || !isVisible())
        return;
    // Keeps the client at least as tall as the strip. Example: Height 3000 and ScaleHeight 200
    // give setHeight(3055), which adds the 55 missing twips; that resize runs Form_Resize again.
    if (ScaleHeight() < 255)
        setHeight(Height() - ScaleHeight() + 255);

    setTwWidth(TabFrame, ScaleWidth());
    setTwLeft(TabFrame, 0);
    const double W = twWidth(TabFrame);
    TabLine->setGeometry(0, TabLine->y(), TabFrame->width(), TabLine->height());

    for (int i = 0; i < 6; ++i) {
        // Example: a width W of 3600 gives tabs 600 wide at 0, 600 and so on up to 3000; each
        // caption takes its shape's width and left edge.
        setTwWidth(TabShape[i], W / 6);
        setTwWidth(TabTop[i], twWidth(TabShape[i]));
        setTwLeft(TabShape[i], twWidth(TabShape[i]) * i);
        setTwLeft(TabTop[i], twLeft(TabShape[i]));
    }

    const double clientHeight = ScaleHeight();
    for (QFrame *frame : TabFrames) {
        setTwLeft(frame, twLeft(TabFrame));
        setTwWidth(frame, W);
        // Below 260 twips the pages keep their old height, so the height set here is never zero or
        // negative.
        if (clientHeight >= 260)
            setTwHeight(frame, clientHeight - twHeight(TabFrame));
    }

    const BoardCatalogue &rows = m_globals.Catalogue;
    for (int i = 0; i <= m_globals.LastBoardIndex; ++i) {
        if (!BdImage[i])
            continue;
        setTwLeft(BdImage[i], 0.05 * W);
        setTwLeft(BdLabel[i], 0.05 * W);
        // The widest image fills 85% of the width. Example: MaxImageWidth 400, ImageWidth 200 and
        // W 3600 give 1530 twips; an ImageHeight of 100 then gives a height of 765. A width of
        // zero gives zero instead of a division by zero.
        const double width = m_globals.MaxImageWidth > 0 ? double(rows[i].ImageWidth) / m_globals.MaxImageWidth * 0.85 * W : 0;
        setTwWidth(BdImage[i], width);
        setTwHeight(BdImage[i], rows[i].ImageWidth > 0 ? width * rows[i].ImageHeight / rows[i].ImageWidth : 0);
        setTwWidth(BdLabel[i], 0.92 * W);
    }
    for (QLabel *label : {static_cast<QLabel *>(HelpTitle), static_cast<QLabel *>(FileEntry)}) {
        setTwLeft(label, 0.05 * W);
        setTwWidth(label, 0.92 * W);
    }

    // Each board tab spreads its boards evenly from top to bottom.
    for (QFrame *frame : TabFrames) {
        if (frame == HelpFrame)
            continue;
        // n is the board count that Form_Load stored in the page's tag.
        const int n = frame->property("tag").toInt();
        const QString caption = frame->property("caption").toString();
        double y = 0;
        for (int i = 0; i <= m_globals.LastBoardIndex; ++i) {
            if (!BdImage[i] || BdImage[i]->property("tag").toString() != caption)
                continue;
            // The height left after n boards, each counted as 1.2 label heights plus its image, is
            // split into n + 1 equal gaps, using the current board's sizes. Example: page 3000, n
            // 2, label 255 and image 765 give (3000 - 2142) / 3 = 286.
            const double gap =
                (twHeight(frame) - n * (twHeight(BdLabel[i]) * 1.2 + twHeight(BdImage[i]))) / (n + 1);
            setTwTop(BdLabel[i], gap + y);
            // The image sits 30 twips below its name; continuing the example, the label is at 286,
            // the image at 571, and y becomes 1336.
            setTwTop(BdImage[i], twTop(BdLabel[i]) + twHeight(BdLabel[i]) + 30);
            // y carries the bottom of this image, so the next name starts one gap below it.
            y = twTop(BdImage[i]) + twHeight(BdImage[i]);
        }
    }

    setTwLeft(FileEntry, 50);
    setTwLeft(ScriptText, 0);
    // The script box sits 80 twips below the file caption and fills the rest of the Help page; its
    // height is only set when that space is positive.
    setTwTop(ScriptText, twTop(FileEntry) + twHeight(FileEntry) + 80);
    if (twHeight(HelpFrame) - twTop(ScriptText) > 0)
        setTwHeight(ScriptText, twHeight(HelpFrame) - twTop(ScriptText));
    setTwWidth(ScriptText, twWidth(HelpFrame));

    setTwLeft(HelpTitle, 120);
    setTwWidth(HelpTitle, twWidth(HelpFrame) - 200);
    // The title's height depends on its width, so it is fitted after the width is set and before
    // the tips text is placed below it.
    fitTitleHeight();
    setTwWidth(HelpText, twWidth(HelpFrame) - 120);
    setTwTop(HelpText, twTop(HelpTitle) + twHeight(HelpTitle) + 100);
    if (twHeight(HelpFrame) - twTop(HelpText) > 0)
        setTwHeight(HelpText, twHeight(HelpFrame) - twTop(HelpText));

    if (HelpText->isVisible() && HelpFrame->isVisible())
        emit inputFocusWanted();

    // Sent on every layout pass, whether or not the width actually changed.
    emit widthChanged(Width());
}

QString Folder::scriptText() const
{
    return ScriptText->scriptText();
}

void Folder::setScriptText(const QString &text)
{
    ScriptText->setScriptText(text);
}

void Folder::showTips()
{
    HelpText->show();
    HelpTitle->show();
    ScriptText->hide();
    FileEntry->hide();
}

void Folder::showScript()
{
    HelpText->hide();
    HelpTitle->hide();
    ScriptText->show();
    FileEntry->show();
}

void Folder::TabTop_Click(int index)
{
    if (index < 0 || index > 5)
        return;
    for (QFrame *frame : TabFrames)
        frame->hide();
    TabFrames[index]->show();
    // Clicking Help while Help is already up switches its content; the first click only shows the
    // page. LastTab is updated last, so this test sees the previous tab.
    if (index == 5 && LastTab == 5)
        ClickHelpTab();
    QPalette p = TabLine->palette();
    p.setColor(QPalette::Window, tabColor(index));
    TabLine->setPalette(p);
    emit inputFocusWanted();
    LastTab = index;
}

void Folder::ClickHelpTab()
{
    // Without the callback the name is empty, and the Custom branch below is skipped.
    const QString pictured = m_picturedBoard ? m_picturedBoard() : QString();
    // With Custom chosen and another board pictured, this cycles three ways: Custom tips lead to
    // the pictured board's tips, other tips lead to the script, and the script leads back to the
    // Custom tips. The folder only emits; its owner does the switching.
    if (m_globals.CurrentBoardTag == QLatin1String("Custom") && !pictured.isEmpty()
        && pictured != QLatin1String("Custom")) {
        if (HelpTitle->text() == QLatin1String("Custom Board") && ScriptText->isHidden()) {
            emit tipsWanted(pictured);
        } else if (HelpTitle->text() != QLatin1String("Custom Board") && ScriptText->isHidden()) {
            emit scriptViewWanted();
        } else {
            emit tipsWanted(m_globals.CurrentBoardTag);
            emit tipsViewWanted();
        }
        return;
    }
    // Otherwise the content simply toggles between the script and the tips.
    if (ScriptText->isHidden())
        emit scriptViewWanted();
    else
        emit tipsViewWanted();
}

void Folder::BdImage_Click(int index)
{
    emit boardClicked(index);
}

// Closing only hides the folder while the program runs.
void Folder::Form_QueryUnload(bool &cancel)
{
    hide();
    // The close is cancelled unless the program is closing; closed is emitted after the hide
    // either way.
    cancel = !m_globals.AppClosing;
    emit closed();
}

bool Folder::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Key preview: Esc stops a running download from anywhere in the folder.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            m_globals.AbortFlag = true;
        break;
    case QEvent::FocusIn:
        // The tips text never keeps the focus.
        if (watched == HelpText && !(m_dialogShown && m_dialogShown()))
            emit inputFocusWanted();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Only file drags on the two viewports are taken; text dragged within the script box
        // returns false and goes to the box's own handling.
        if ((watched == ScriptText->viewport() || watched == HelpText->viewport()) && fileDragEvent(event))
            return true;
        break;
    case QEvent::MouseButtonPress:
        if (watched == ScriptText->viewport()) {
            bool handled = false;
            // A Ctrl click that starts a drag is consumed, so the script box does not also move
            // its cursor or selection.
            ScriptText_MouseDown(static_cast<QMouseEvent *>(event), handled);
            if (handled)
                return true;
        }
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Click and double click both switch the Help tab's content; the
        // release that ends a double click is not a third click. Only the
        // left button clicks.
        if (watched == HelpFrame || watched == HelpText->viewport()) {
            // Other buttons are swallowed without counting as a click.
            if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
                return true;
            const bool endsDoubleClick = m_releaseEndsDoubleClick;
            // The flag records whether this event was a double click; any other event clears it,
            // so only the release right after a double click is skipped.
            m_releaseEndsDoubleClick = event->type() == QEvent::MouseButtonDblClick;
            if (!(event->type() == QEvent::MouseButtonRelease && endsDoubleClick))
                ClickHelpTab();
            return true;
        }
        break;
    default:
        break;
    }
    return ChildWindow::eventFilter(watched, event);
}

void Folder::DragDropFile(const QMimeData *data, Qt::DropAction &effect, DropSource source)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty()) {
        effect = Qt::IgnoreAction;
        return;
    }
    const QString file = data->urls().constFirst().toLocalFile();
    // The type is judged by the last three letters, ignoring case: "a.scp" and "B.Txt" pass, while
    // "x.scpt" is refused.
    const QString kind = file.right(3).toUpper();
    if ((kind != QLatin1String("SCP") && kind != QLatin1String("TXT")) || m_downloadRunning) {
        effect = Qt::IgnoreAction;
        return;
    }
    // Over only reports whether the drop would be taken; nothing is opened.
    if (source == DropSource::Over) {
        effect = Qt::CopyAction;
        return;
    }
    // Drop and Run both ask for the file; run is true only for Run.
    emit fileDropped(file, source == DropSource::Run);
}

// Files dragged from other programs onto the script box or the tips text.
// Returns false for other drags (text moved inside the script box).
bool Folder::fileDragEvent(QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    // Returning false leaves non-file drags to the watched widget.
    if (!drop->mimeData()->hasUrls())
        return false;
    Qt::DropAction effect = drop->proposedAction();
    if (event->type() == QEvent::Drop) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The file is opened after the drop has finished, not inside it.
        auto *copy = new QMimeData;
        copy->setUrls(drop->mimeData()->urls());
        QMetaObject::invokeMethod(
            this,
            [this, copy] {
                Qt::DropAction open = Qt::CopyAction;
                DragDropFile(copy, open, DropSource::Drop);
                delete copy;
            },
            Qt::QueuedConnection);
        return true;
    }
    // While dragging, a refused file ignores the event, which marks the spot as no drop target.
    DragDropFile(drop->mimeData(), effect, DropSource::Over);
    if (effect == Qt::IgnoreAction) {
        drop->ignore();
    } else {
        drop->setDropAction(effect);
        drop->accept();
    }
    return true;
}

// Ctrl with the left button drags the whole script, Ctrl with the right
// button the selection; dropped on the console's input line they download.
void Folder::ScriptText_MouseDown(QMouseEvent *event, bool &handled)
{
    // Only Ctrl alone starts a drag; Ctrl with Shift or Alt falls through to normal handling.
    if (event->modifiers() != Qt::ControlModifier)
        return;
    // A right button with no selection falls to the final branch and leaves the press unhandled.
    if (event->button() == Qt::RightButton && ScriptText->selLength() > 0) {
        emit selectionDragStarting();
        m_drag = ScriptDrag::Selection;
    } else if (event->button() == Qt::LeftButton) {
        m_drag = ScriptDrag::WholeScript;
    } else {
        return;
    }
    handled = true;

    auto *data = new QMimeData;
    data->setData(ScriptDragType, m_drag == ScriptDrag::Selection ? SelectionDrag : WholeScriptDrag);
    // The drag is parented to the script box, and Qt frees it along with its mime data.
    auto *drag = new QDrag(ScriptText);
    drag->setMimeData(data);
    // A small page for the whole script, a page with a band for the selection.
    QPixmap icon(24, 28);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setPen(Qt::darkGray);
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 21, 25);
    p.setPen(Qt::gray);
    for (int y = 6; y < 24; y += 4)
        p.drawLine(5, y, 18, y);
    if (m_drag == ScriptDrag::Selection)
        p.fillRect(4, 12, 16, 6, QColor(40, 100, 220, 160));
    p.end();
    drag->setPixmap(icon);
    // exec blocks until the drag ends, so m_drag names the drag kind only while the drag runs.
    drag->exec(Qt::CopyAction);
    m_drag = ScriptDrag::None;
}

// A long title wraps onto a second line in a narrow folder; the tips move
// down below it.
void Folder::setTips(const QString &title, const QString &text)
{
    HelpTitle->setText(title);
    setTwLeft(HelpTitle, 120);
    setTwWidth(HelpTitle, twWidth(HelpFrame) - 200);
    fitTitleHeight();
    setTwTop(HelpText, twTop(HelpTitle) + twHeight(HelpTitle) + 100);
    if (twHeight(HelpFrame) - twTop(HelpText) > 0)
        setTwHeight(HelpText, twHeight(HelpFrame) - twTop(HelpText));
    // Each LineEnd becomes a newline for the plain text edit, working on a copy because text is
    // const.
    HelpText->setPlainText(QString(text).replace(m_globals.LineEnd, QStringLiteral("\n")));
}

QString Folder::tipsTitle() const
{
    return HelpTitle->text();
}

void Folder::fitTitleHeight()
{
    // For the word-wrapped title, heightForWidth gives the height its text needs; at least 300
    // twips are kept, the height buildControls gave it.
    const int needed = HelpTitle->heightForWidth(HelpTitle->width());
    setTwHeight(HelpTitle, qMax(300.0, tw(needed)));
}
