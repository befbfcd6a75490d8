#include "ui/boards/boards.h"

#include "core/program/globals.h"
#include "ui/windows/boardpicture.h"
#include "core/layout/callouts.h"
#include "core/layout/layout.h"
#include "ui/windows/pixels.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

// The picture boxes' tool tips, by catalogue row.
const char *const pictureTips[] = {
    "Custom", nullptr, "VQB021 with VQ370", "VQB021 with VQ370 and VQ140", "VQB021 with VQ380",
    "VQB021 with VQ380 and VQ140", nullptr, "VQB260 with VQ260", "VQB260 with VQ260 and VQ140", nullptr,
    "VQB140 with VQ140", nullptr, "VQB610 with VQ610 and VQ140", "VQB610 with VQ630 with VQ140",
    "VQB610 with VQ640 and VQ140", nullptr, "VQB870 with VQ870", "VQB870 with VQ870 and VQ140",
    "VQB890 with VQ890", "VQB890 with VQ890 and VQ140",
};

} // namespace

Boards::Boards(QWidget *parent, Globals &globals)
    : ChildWindow(parent, globals)
{
    setWindowTitle(QStringLiteral("Quellith Proto Board"));
    StartLabel = new QLabel(client());
    StartLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StartLabel->setWordWrap(true);
    StartLabel->setMargin(8);
    ImgStretcher = new BoardPicture(client());
    ImgStretcher->hide();
    connect(ImgStretcher, &BoardPicture::clicked, this, &Boards::ImgStretcher_Click);
    Form_Load();
}

QString Boards::pictureTip(int row)
{
    if (row < 0 || row >= int(std::size(pictureTips)) || !pictureTips[row])
        return QString();
    return QString::fromLatin1(pictureTips[row]);
}

// Builds a picture box with its callouts for every row that has a picture,
// all at the window's top-left corner, and shows the start instructions.
void Boards::Form_Load()
{
    const int rows = m_globals.LastBoardIndex + 1;
    BdPix.fill(nullptr, rows);
    CalloutLabels.resize(rows);
    QFont calloutFont = font();
    calloutFont.setPointSizeF(8);
    for (int i = 0; i < rows; ++i) {
        if (!boardPictureSize(i).isValid())
            continue;
        auto *box = new QWidget(client());
        box->setToolTip(pictureTip(i));
        box->move(0, 0);
        box->hide();
        for (const Callout &c : boardCallouts(i)) {
            auto *label = new QLabel(QString::fromLatin1(c.caption), box);
            label->setFont(calloutFont);
            label->setWordWrap(true);
            label->setAutoFillBackground(true);
            QPalette p = label->palette();
            p.setColor(QPalette::Window, QColor(255, 255, 0));
            p.setColor(QPalette::WindowText, Qt::black);
            label->setPalette(p);
            label->setProperty("tag", QString::fromLatin1(c.anchor));
            setTwipGeometry(label, c.left, c.top, c.width, c.height);
            // Clicks on a label count as clicks on the picture.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            CalloutLabels[i].append(label);
        }
        BdPix[i] = box;
    }

    const QString &le = m_globals.LineEnd;
    const QString text = QStringLiteral("1. Connect your board to the Com Port. ") + le
        + QStringLiteral("2. Select your board from the Board/Chip Menu or from within a ") + le
        + QStringLiteral("      Board Folder tab.  Board-specific Com parameters will be loaded. ") + le
        + QStringLiteral("3. Change the Address or Com port parameters only if necessary. ") + le
        + QStringLiteral("4. Ready to enter data.  Press Enter <cr> to send string out Com port.");
    StartLabel->setText(QString(text).replace(le, QStringLiteral("\n")));
    StartLabel->setProperty("caption", text);
    fitStartLabel();
    StartLabel->show();
}

void Boards::showStartInstructions()
{
    for (QWidget *box : BdPix)
        if (box)
            box->hide();
    ImgStretcher->hide();
    setWindowTitle(QStringLiteral("Quellith Proto Board"));
    fitStartLabel();
    StartLabel->show();
}

void Boards::SelectImage(bool placeWindow)
{
    const int k = m_globals.CurrentImageIndex;
    if (!Tag.isEmpty() && Tag != QLatin1String("Custom") && k >= 0 && k < BdPix.size() && BdPix[k]) {
        for (QWidget *box : BdPix)
            if (box)
                box->hide();
        StartLabel->hide();

        QWidget *box = BdPix[k];
        ImgStretcher->setParent(box);
        ImgStretcher->setRow(k);
        ImgStretcher->setGeometry(0, 0, box->width(), box->height());
        ImgStretcher->lower();
        ImgStretcher->show();

        if (placeWindow) {
            const BoardEntry &row = m_globals.Catalogue[k];
            emit fitToPictureWanted(row.ImageWidth, row.ImageHeight);
        }

        box->show();
        setWindowTitle(m_globals.Catalogue[k].Caption);
        for (QLabel *label : CalloutLabels[k])
            label->show();
        FitBoardImage();
    }
    emit tipsWanted(m_globals.CurrentBoardTag);
}

void Boards::Form_Resize()
{
    fitStartLabel();
    if (isVisible())
        FitBoardImage();
}

// The start instructions wrap at the window's width, and the label is as tall
// as the wrapped lines need, so that narrowing the window adds lines instead
// of cutting them off.
void Boards::fitStartLabel()
{
    const int width = client()->width();
    StartLabel->setGeometry(0, 0, width, qMax(0, StartLabel->heightForWidth(width)));
}

void Boards::FitBoardImage()
{
    const int k = m_globals.CurrentImageIndex;
    if (window()->isMinimized() || isHidden() || Tag.isEmpty() || Tag == QLatin1String("Custom") || k < 0
        || k >= BdPix.size() || !BdPix[k])
        return;
    QWidget *box = BdPix[k];
    box->setGeometry(client()->rect());
    ImgStretcher->setGeometry(box->rect());
    const QSize own = boardPictureSize(k);
    const QList<TwipRect> placed =
        fitCallouts(boardCallouts(k), own.width() * 15.0, own.height() * 15.0, tw(box->width()), tw(box->height()));
    for (int i = 0; i < placed.size() && i < CalloutLabels[k].size(); ++i)
        setTwipGeometry(CalloutLabels[k][i], placed[i].left, placed[i].top, placed[i].width, placed[i].height);
}

void Boards::BdPix_Click(int index)
{
    if (index < 0 || index >= CalloutLabels.size())
        return;
    for (QLabel *label : CalloutLabels[index])
        label->setVisible(label->isHidden());
}

void Boards::ImgStretcher_Click()
{
    BdPix_Click(m_globals.CurrentImageIndex);
}

void Boards::Form_QueryUnload(bool &cancel)
{
    emit closing();
    hide();
    if (m_globals.AppClosing)
        return;
    cancel = true;
    emit closed();
}
