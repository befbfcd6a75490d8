// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/console/console.h"

#include "core/console/consoletext.h"
#include "core/program/globals.h"
#include "core/program/prompts.h"
#include "serial/trafficlog.h"
#include "ui/console/consolebox.h"
#include "ui/console/findbar.h"
#include "ui/console/statuslight.h"
#include "ui/windows/clicklabel.h"
#include "ui/windows/folder.h"
#include "ui/windows/pixels.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTextCursor>

namespace {

// The most received bytes the times and hex views show: drawn anew on
// every change, they stay quick however long the history the user keeps.
constexpr qsizetype AlternateViewBytes = 65536;

void setFontPoints(QWidget *w, double points, bool bold)
{
    // Works on a copy of the widget's font, so the other font properties stay as they were.
    QFont f = w->font();
    f.setPointSizeF(points);
    f.setBold(bold);
    w->setFont(f);
}

void setBackground(QWidget *w, const QColor &color, QPalette::ColorRole role = QPalette::Window)
{
    QPalette p = w->palette();
    p.setColor(role, color);
    w->setPalette(p);
    // Without autoFillBackground the Window colour set here would not be painted behind the
    // widget.
    w->setAutoFillBackground(true);
}

} // namespace

Console::Console(QWidget *parent, Globals &globals, PortSession &session, Prompts &prompts, Folder *folder)
    : ChildWindow(parent, globals)
    , m_session(session)
    , m_prompts(prompts)
    , m_folder(folder)
    , m_windowLimit(QSettings().value(QStringLiteral("Console/longHistory"), false).toBool() ? LongHistoryLength
                                                                                          : ConsoleBoxMaxLength)
{
    setWindowTitle(QStringLiteral("Com Port Console"));
    // The session keeps no more bytes than the alternate views draw. For example, with any window
    // limit above 65536 it keeps 65536.
    m_session.setHistoryCapacity(qMin<qsizetype>(m_windowLimit, AlternateViewBytes));
    // The controls must exist before signals are connected to them and before Form_Load writes the
    // status line into InputBox and BoardParams.
    buildControls();
    connectControls();
    Form_Load();
    // The receive window's views as the user last left them.
    const QSettings remembered;
    const bool times = remembered.value(QStringLiteral("Console/showTimes"), false).toBool();
    const bool hex = remembered.value(QStringLiteral("Console/showHex"), false).toBool();
    // setReceiveView is only called when a saved view differs from plain text. It also writes both
    // choices back to the settings.
    if (times || hex)
        setReceiveView(times, hex);
}

// The port outlives its window: the main window closes it as it unloads.
Console::~Console() = default;

void Console::buildControls()
{
    QWidget *c = client();
    setBackground(c, QColor(192, 192, 192));

    SendLabel = new ClickLabel(QStringLiteral("Transmit"), c);
    RecvLabel = new ClickLabel(QStringLiteral("Receive"), c);
    for (ClickLabel *label : {SendLabel, RecvLabel}) {
        setFontPoints(label, 13.5, true);
        label->setAlignment(Qt::AlignCenter);
    }
    // Positions are in twips here. Form_Resize later sets the widths and tops from the window's
    // size.
    setTwipGeometry(SendLabel, 240, 0, 2415, 375);
    setTwipGeometry(RecvLabel, 2760, 0, 2415, 375);

    m_sendLight = new StatusLight(c);
    m_recvLight = new StatusLight(c);
    setTwipGeometry(m_sendLight, 240, 120, 200, 200);
    // The receive light sits at the right end of the receive caption: 2760 + 2415 - 200 = 4975.
    setTwipGeometry(m_recvLight, 2760 + 2415 - 200, 120, 200, 200);

    SendBox = new ConsoleBox(c);
    ReadBox = new ConsoleBox(c);
    for (ConsoleBox *box : {SendBox, ReadBox}) {
        setFontPoints(box, 9.75, false);
        setBackground(box, QColor(224, 224, 224), QPalette::Base);
    }
    setTwipGeometry(SendBox, 240, 360, 2415, 1815);
    setTwipGeometry(ReadBox, 2760, 360, 2415, 1815);

    InputBox = new QLineEdit(c);
    InputBox->setMaxLength(256);
    setUpInputBox();
    setFontPoints(InputBox, 9.75, false);
    setTwipGeometry(InputBox, 240, 2400, 2415, 465);

    BoardParams = new QLabel(c);
    BoardParams->setWordWrap(true);
    setTwipGeometry(BoardParams, 2760, 2400, 2415, 465);

    SendLabel->setObjectName(QStringLiteral("transmitCaption"));
    RecvLabel->setObjectName(QStringLiteral("receiveCaption"));
    m_sendLight->setObjectName(QStringLiteral("transmitLight"));
    m_recvLight->setObjectName(QStringLiteral("receiveLight"));
    SendBox->setObjectName(QStringLiteral("transmitWindow"));
    ReadBox->setObjectName(QStringLiteral("receiveWindow"));
    InputBox->setObjectName(QStringLiteral("inputLine"));
    BoardParams->setObjectName(QStringLiteral("statusLine"));

    // The lights sit on their captions.
    m_sendLight->raise();
    m_recvLight->raise();

    setTabOrder(InputBox, SendBox);
    setTabOrder(SendBox, ReadBox);
    SendLabel->setFocusPolicy(Qt::NoFocus);
    RecvLabel->setFocusPolicy(Qt::NoFocus);
    BoardParams->setFocusPolicy(Qt::NoFocus);

    // Key preview: the console sees every key before its controls do.
    for (QWidget *w : std::initializer_list<QWidget *>{c, SendBox, ReadBox, InputBox, SendBox->viewport(),
                                                       ReadBox->viewport()})
        w->installEventFilter(this);
    InputBox->setAcceptDrops(true);
    m_findBar = new FindBar(c);
    m_findBar->hide();
    ReadBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ReadBox, &QWidget::customContextMenuRequested, this, &Console::showReceiveMenu);
    // Highlights are refreshed only for the box the find bar is open on, and only while it is
    // visible.
    for (ConsoleBox *box : {SendBox, ReadBox})
        connect(box, &ConsoleBox::displayUpdated, this, [this, box] {
            if (m_findBar->isVisible() && m_findBar->window() == box)
                m_findBar->refreshHighlights();
        });
}

void Console::openFindBar(ConsoleBox *window)
{
    placeFindBar();
    const TrafficLog &log = m_session.trafficLog();
    // The traffic log's path is passed only while the log runs. Otherwise an empty string is
    // passed.
    m_findBar->open(window, log.isRunning() ? log.path() : QString());
}

// Over the foot of the windows and the input line, the width of both.
void Console::placeFindBar()
{
    const int height = m_findBar->sizeHint().height();
    const int bottom = InputBox->geometry().bottom();
    const int left = SendBox->geometry().left();
    // The +1 terms turn QRect's inclusive bottom() and right() into the top and width. The bar's
    // last row meets InputBox's bottom, and it spans from SendBox's left edge to ReadBox's right
    // edge.
    m_findBar->setGeometry(left, bottom - height + 1, ReadBox->geometry().right() - left + 1, height);
}

void Console::connectControls()
{
    connect(SendLabel, &ClickLabel::clicked, this, &Console::SendLabel_Click);
    connect(RecvLabel, &ClickLabel::clicked, this, &Console::RecvLabel_Click);
    connect(&m_session, &PortSession::openFailed, this, &Console::showOpenFailure);
    connect(&m_session, &PortSession::received, this, &Console::showReceived);
    connect(&m_session, &PortSession::note, this, &Console::appendToReadBox);
    // Each light follows the session's state for its direction through setLight.
    connect(&m_session, &PortSession::transmitLightChanged, this,
            [this](PortSession::Light light) { setLight(m_sendLight, light); });
    connect(&m_session, &PortSession::receiveLightChanged, this,
            [this](PortSession::Light light) { setLight(m_recvLight, light); });
}

void Console::Form_Load()
{
    m_session.setPortState(PortSession::PortState::Closed);
    // The port starts closed and the status line shows the default custom settings until a board
    // is chosen.
    setStatusLine(QStringLiteral(" Custom - Com1@9600,n,8,1 "));
}

QPalette Console::captionPalette(Caption caption) const
{
    // Any caption other than Transmit reads the receive caption.
    return (caption == Caption::Transmit ? SendLabel : RecvLabel)->palette();
}

void Console::setCaptionColor(Caption caption, const QColor &color)
{
    ClickLabel *label = caption == Caption::Transmit ? SendLabel : RecvLabel;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void Console::setStatusLine(const QString &text)
{
    InputBox->setToolTip(text);
    BoardParams->setText(text);
    // The session is asked to report the device state each time the status line changes.
    m_session.reportDeviceState();
}

void Console::focusInputBox()
{
    // Unlike awaitSelectionDrop, this does nothing while the input line is hidden.
    if (InputBox->isVisible())
        InputBox->setFocus();
}

void Console::awaitSelectionDrop()
{
    InputBox->setFocus();
}

QString Console::transmitText() const
{
    return SendBox->text();
}

QString Console::receiveText() const
{
    return ReadBox->text();
}

void Console::clearTransmit()
{
    SendBox->clear();
}

void Console::clearReceive()
{
    // The session's history is cleared too, so the times and hex views empty along with the text.
    m_session.clearHistory();
    ReadBox->clear();
}

void Console::followNewest()
{
    SendBox->followEnd();
    ReadBox->followEnd();
}

void Console::setLongHistory(bool on)
{
    m_windowLimit = on ? LongHistoryLength : ConsoleBoxMaxLength;
    m_session.setHistoryCapacity(qMin<qsizetype>(m_windowLimit, AlternateViewBytes));
    // The choice is saved at once, so it holds for later runs.
    QSettings().setValue(QStringLiteral("Console/longHistory"), on);
    // A window holding more than the shorter limit allows is cut as an
    // append would cut it.
    for (ConsoleBox *box : {SendBox, ReadBox}) {
        if (box->text().size() >= m_windowLimit)
            box->setText(clippedAppend(box->text(), m_windowLimit));
    }
}

Console::ReceiveView Console::receiveView() const
{
    // Hex takes precedence; times only adds arrival times to whichever view is shown.
    if (m_showHex)
        return m_showTimes ? ReceiveView::HexWithTimes : ReceiveView::Hex;
    return m_showTimes ? ReceiveView::Times : ReceiveView::Text;
}

void Console::setReceiveView(bool times, bool hex)
{
    m_showTimes = times;
    m_showHex = hex;
    QSettings remembered;
    remembered.setValue(QStringLiteral("Console/showTimes"), times);
    remembered.setValue(QStringLiteral("Console/showHex"), hex);
    // Hex lines are columns: they keep their width (the window scrolls
    // sideways) in a font whose characters are all as wide.
    if (hex) {
        // The fixed-width font takes the transmit window's point size, so both windows keep the
        // same text size.
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSizeF(SendBox->font().pointSizeF());
        ReadBox->setFont(fixed);
        ReadBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    } else {
        ReadBox->setFont(SendBox->font());
        ReadBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }
    // With both off the window shows its own text again and nothing is rendered.
    if (!times && !hex) {
        ReadBox->setAlternateView(nullptr);
        return;
    }
    // The flags and the history are read when the view is drawn, not when it is set. Later toggles
    // and new data appear without setting it again.
    ReadBox->setAlternateView([this] {
        return m_showHex ? renderHex(m_session.history(), m_showTimes) : renderWithTimes(m_session.history());
    });
}

// The receive window's context menu: the usual commands, and its views.
void Console::showReceiveMenu(const QPoint &position)
{
    QMenu *menu = ReadBox->createStandardContextMenu(position);
    menu->setObjectName(QStringLiteral("receiveMenu"));
    menu->addSeparator();
    QAction *times = menu->addAction(QStringLiteral("Show Arrival &Times"));
    times->setObjectName(QStringLiteral("showTimes"));
    times->setCheckable(true);
    times->setChecked(m_showTimes);
    QAction *hex = menu->addAction(QStringLiteral("Show Bytes as &Hex"));
    hex->setObjectName(QStringLiteral("showHex"));
    hex->setCheckable(true);
    hex->setChecked(m_showHex);
    // Each toggle changes its own flag and keeps the other as it is.
    connect(times, &QAction::toggled, this, [this](bool on) { setReceiveView(on, m_showHex); });
    connect(hex, &QAction::toggled, this, [this](bool on) { setReceiveView(m_showTimes, on); });
    // What the window shows, the selection or else all of it, with the
    // marks of the line ends as line breaks.
    QAction *asText = menu->addAction(QStringLiteral("Copy as Te&xt"));
    asText->setObjectName(QStringLiteral("copyAsText"));
    connect(asText, &QAction::triggered, this, [this] {
        const QTextCursor selection = ReadBox->textCursor();
        const QString shown = ReadBox->toPlainText();
        const bool some = selection.hasSelection();
        // With no selection the range is 0 to the shown text's length, so all of it is copied.
        QGuiApplication::clipboard()->setText(copiedAsText(shown, some ? selection.selectionStart() : 0,
                                                           some ? selection.selectionEnd() : shown.size()));
    });
    // Each popup frees itself when it closes. A new menu is built on every request.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(ReadBox->viewport()->mapToGlobal(position));
}

QColor Console::sendLightColor() const
{
    return m_sendLight->color();
}

QColor Console::receiveLightColor() const
{
    return m_recvLight->color();
}

void Console::Form_Resize()
{
    // Layout is skipped while minimized or hidden.
    if (window()->isMinimized() || !isVisible())
        return;
    const double W = ScaleWidth();
    double H = ScaleHeight();

    // Each column is 45% of the scale width, from 3.5% and 51.5%, leaving a 2% gap. With W = 6000,
    // each column is 2700 wide and starts at 210 and 3090.
    const double width = 0.45 * W;
    for (QWidget *w : std::initializer_list<QWidget *>{SendBox, ReadBox, InputBox, BoardParams, SendLabel, RecvLabel})
        setTwWidth(w, width);
    setTwLeft(SendBox, 0.035 * W);
    setTwLeft(SendLabel, twLeft(SendBox));
    setTwLeft(InputBox, twLeft(SendBox));
    setTwLeft(ReadBox, 0.515 * W);
    setTwLeft(BoardParams, twLeft(ReadBox));
    setTwLeft(RecvLabel, twLeft(ReadBox));
    setTwLeft(m_sendLight, twLeft(SendLabel));
    setTwLeft(m_recvLight, twLeft(RecvLabel) + twWidth(RecvLabel) - twWidth(m_recvLight));

    // Below 1300 the window grows by the shortfall. If the scale height still falls short, the
    // vertical layout is left as it was.
    if (H < 1300) {
        setHeight(Height() - H + 1300);
        H = ScaleHeight();
        if (H < 1300)
            return;
    }

    setTwTop(SendLabel, 0);
    setTwTop(RecvLabel, twTop(SendLabel));
    setTwTop(SendBox, twTop(SendLabel) + twHeight(SendLabel));
    setTwTop(ReadBox, twTop(SendBox));
    // The input line sits 120 above the bottom. With H = 3000 and an input height of 465, its top
    // is 2415.
    setTwTop(InputBox, H - twHeight(InputBox) - 120);
    setTwTop(BoardParams, twTop(InputBox));
    setTwTop(m_sendLight, twTop(SendLabel) + 120);
    setTwTop(m_recvLight, twTop(m_sendLight));
    // The windows fill from under the captions to 120 above the input line. With a caption height
    // of 375 and an input top of 2415, they are 2415 - 375 - 120 = 1920 high.
    setTwHeight(SendBox, twTop(InputBox) - twHeight(SendLabel) - 120);
    setTwHeight(ReadBox, twHeight(SendBox));
    if (m_findBar->isVisible())
        placeFindBar();
}

void Console::Form_QueryUnload(bool &cancel)
{
    hide();
    // The window is only hidden and closing is cancelled, unless the program is closing. closed is
    // emitted in both cases.
    cancel = !m_globals.AppClosing;
    emit closed();
}

void Console::Form_KeyDown(int key)
{
    // Called for every key press on the filtered controls, before the input line's own handling,
    // so Escape sets AbortFlag from any of them.
    if (key == Qt::Key_Escape)
        m_globals.AbortFlag = true;
}

bool Console::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Find consumes the key only in a transmit or receive window or its viewport. In the input
        // line it goes on to the key handlers below.
        if (key->matches(QKeySequence::Find)) {
            for (ConsoleBox *box : {SendBox, ReadBox}) {
                if (watched == box || watched == box->viewport()) {
                    openFindBar(box);
                    return true;
                }
            }
        }
        Form_KeyDown(key->key());
        if (watched == InputBox)
            return InputBox_KeyPress(key);
        break;
    }
    case QEvent::KeyRelease:
        // Key releases are handled only in the input line, where a pending chord is sent.
        if (watched == InputBox)
            return InputBox_KeyUp(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (watched == InputBox)
            return inputBoxDragEvent(event);
        break;
    case QEvent::MouseButtonDblClick:
        // Double-clicks on the transmit and receive windows do nothing.
        if (watched == SendBox->viewport() || watched == ReadBox->viewport())
            return true;
        break;
    default:
        break;
    }
    // Everything not consumed above goes on to ChildWindow's filter.
    return ChildWindow::eventFilter(watched, event);
}
