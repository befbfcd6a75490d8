// SPDX-License-Identifier: GPL-3.0-or-later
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
    m_startLabel = new QLabel(client());
    m_startLabel->setObjectName(QStringLiteral("boardStartLabel"));
    m_startLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_startLabel->setWordWrap(true);
    m_startLabel->setMargin(8);
    m_stretcher = new BoardPicture(client());
    m_stretcher->hide();
    connect(m_stretcher, &BoardPicture::clicked, this, &Boards::ImgStretcher_Click);
    Form_Load();
}

QString Boards::pictureTip(int row)
{
    // A row past the table's 20 entries, or one with a null entry, gets an empty tip: row 1 and
    // row 20 both give "".
    if (row < 0 || row >= int(std::size(pictureTips)) || !pictureTips[row])
        return QString();
    return QString::fromLatin1(pictureTips[row]);
}

// Builds a picture box with its callouts for every row that has a picture,
// all at the window's top-left corner, and shows the start instructions.
void Boards::Form_Load()
{
    // Rows run from 0 to LastBoardIndex. Filling with null leaves rows without a picture null, and
    // resizing gives every row a callout list, which stays empty for those rows.
    const int rows = m_globals.LastBoardIndex + 1;
    m_pictureBoxes.fill(nullptr, rows);
    m_calloutLabels.resize(rows);
    QFont calloutFont = font();
    calloutFont.setPointSizeF(8);
    for (int i = 0; i < rows; ++i) {
        // A skipped row keeps a null box and no callouts, and SelectImage, FitBoardImage and
        // BdPix_Click all test for this.
        if (!boardPictureSize(i).isValid())
            continue;
        auto *box = new QWidget(client());
        box->setObjectName(QStringLiteral("boardPicture%1").arg(i));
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
            // This first placement uses the callout's own coordinates. FitBoardImage rescales them
            // later to the box's size.
            setTwipGeometry(label, c.left, c.top, c.width, c.height);
            // Clicks on a label count as clicks on the picture.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_calloutLabels[i].append(label);
        }
        m_pictureBoxes[i] = box;
    }

    const QString &le = m_globals.LineEnd;
    const QString text = QStringLiteral("1. Connect your board to the Com Port. ") + le
        + QStringLiteral("2. Select your board from the Board/Chip Menu or from within a ") + le
        + QStringLiteral("      Board Folder tab.  Board-specific Com parameters will be loaded. ") + le
        + QStringLiteral("3. Change the Address or Com port parameters only if necessary. ") + le
        + QStringLiteral("4. Ready to enter data.  Press Enter <cr> to send string out Com port.");
    // The label shows real line breaks, while the "caption" property keeps the text with LineEnd
    // as it is.
    m_startLabel->setText(QString(text).replace(le, QStringLiteral("\n")));
    m_startLabel->setProperty("caption", text);
    fitStartLabel();
    m_startLabel->show();
}

void Boards::showStartInstructions()
{
    for (QWidget *box : m_pictureBoxes)
        if (box)
            box->hide();
    m_stretcher->hide();
    setWindowTitle(QStringLiteral("Quellith Proto Board"));
    fitStartLabel();
    m_startLabel->show();
}

void Boards::SelectImage(bool placeWindow)
{
    const int k = m_globals.CurrentImageIndex;
    if (!m_tag.isEmpty() && m_tag != QLatin1String("Custom") && k >= 0 && k < m_pictureBoxes.size()
        && m_pictureBoxes[k]) {
        for (QWidget *box : m_pictureBoxes)
            if (box)
                box->hide();
        m_startLabel->hide();

        QWidget *box = m_pictureBoxes[k];
        // The single stretcher moves into the chosen box. lower() puts it beneath the callouts so
        // they stay drawn on top.
        m_stretcher->setParent(box);
        m_stretcher->setRow(k);
        m_stretcher->setGeometry(0, 0, box->width(), box->height());
        m_stretcher->lower();
        m_stretcher->show();

        if (placeWindow) {
            const BoardEntry &row = m_globals.Catalogue[k];
            // Emitted before the box is shown and fitted. Because connections are direct, the
            // window is resized first, and FitBoardImage below then fits the new size.
            emit fitToPictureWanted(row.ImageWidth, row.ImageHeight);
        }

        box->show();
        setWindowTitle(m_globals.Catalogue[k].Caption);
        for (QLabel *label : m_calloutLabels[k])
            label->show();
        FitBoardImage();
    }
    // Emitted even when no picture is shown (empty or "Custom" tag, or a row without a picture),
    // and with CurrentBoardTag, not m_tag.
    emit tipsWanted(m_globals.CurrentBoardTag);
}

void Boards::Form_Resize()
{
    fitStartLabel();
    // The start label is refitted even while the window is hidden.
    if (isVisible())
        FitBoardImage();
}

// The start instructions wrap at the window's width, and the label is as tall
// as the wrapped lines need, so that narrowing the window adds lines instead
// of cutting them off.
void Boards::fitStartLabel()
{
    const int width = client()->width();
    m_startLabel->setGeometry(0, 0, width, qMax(0, m_startLabel->heightForWidth(width)));
}

void Boards::FitBoardImage()
{
    const int k = m_globals.CurrentImageIndex;
    // Repeats SelectImage's checks, so nothing is fitted while the window is minimized, hidden or
    // has no picture.
    if (window()->isMinimized() || isHidden() || m_tag.isEmpty() || m_tag == QLatin1String("Custom") || k < 0
        || k >= m_pictureBoxes.size() || !m_pictureBoxes[k])
        return;
    QWidget *box = m_pictureBoxes[k];
    box->setGeometry(client()->rect());
    m_stretcher->setGeometry(box->rect());
    const QSize own = boardPictureSize(k);
    // Multiplying by 15 gives the picture's own size in twips, the callouts' unit: a 400-pixel
    // width becomes 6000.
    const QList<TwipRect> placed =
        fitCallouts(boardCallouts(k), own.width() * 15.0, own.height() * 15.0, tw(box->width()), tw(box->height()));
    // Stops at the shorter of the two lists, so a count mismatch leaves the extra labels where
    // they are.
    for (int i = 0; i < placed.size() && i < m_calloutLabels[k].size(); ++i)
        setTwipGeometry(m_calloutLabels[k][i], placed[i].left, placed[i].top, placed[i].width, placed[i].height);
}

void Boards::BdPix_Click(int index)
{
    // An out-of-range index does nothing, and a row without a picture has no labels to toggle.
    if (index < 0 || index >= m_calloutLabels.size())
        return;
    for (QLabel *label : m_calloutLabels[index])
        label->setVisible(label->isHidden());
}

void Boards::ImgStretcher_Click()
{
    // Clicks on the callouts pass through to the stretcher, so any click on the picture toggles
    // the current row's callouts.
    BdPix_Click(m_globals.CurrentImageIndex);
}

void Boards::Form_QueryUnload(bool &cancel)
{
    // The window is hidden in both cases. When the program is ending, cancel stays as the caller
    // set it and closed() is not sent.
    emit closing();
    hide();
    if (m_globals.AppClosing)
        return;
    // Cancelling keeps the window alive, so it can be shown again.
    cancel = true;
    emit closed();
}
