// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/layout/callouts.h"

#include <QFile>
#include <QRect>
#include <QTest>
#include <QXmlStreamReader>

// The callout labels of every board, checked against the published lists
// (written out here, not taken from the program), and their placement over
// the pictures in assets/boards.
struct Expected
{
    // The callout's number, compared with Callout::index. The network list shows that entries need
    // not be in ascending order, since 9 and 8 come before 0.
    int index;
    // The expected text, compared after the callout's caption is read as Latin-1. Leading, inner
    // and trailing spaces are part of the expected value.
    QString caption;
    // The position code, compared as text. "-" marks a follower, which placement() ties to the
    // arrow listed just before it; other codes such as "ML" or "TC" are only compared here.
    QString anchor;
};
using ExpectedList = QList<Expected>;
// Lets the ExpectedList column travel through QTest rows and come back out through QFETCH.
Q_DECLARE_METATYPE(ExpectedList)

class TestCallouts : public QObject
{
    Q_OBJECT
private slots:
    // All three data functions build the same rows through boards(), so each board is checked for
    // labels, placement and picture alike.
    void labels_data() { boards(); }
    void labels();
    void placement_data() { boards(); }
    void placement();
    void picture_data() { boards(); }
    void picture();
    // Has no data function; it walks its own list of rows.
    void rowsWithoutPicture();

private:
    // Static because it only adds QTest columns and rows for whichever test function is running.
    static void boards();
};

namespace {

// Callout positions are in twips, and 15 twips make one pixel, so a left edge of 300 twips lands
// on pixel 20.
constexpr int TwipsPerPixel = 15;

// The rectangle stays in twips, so the overlap checks compare the positions exactly, without
// rounding.
QRect rectOf(const Callout &c)
{
    return QRect(c.left, c.top, c.width, c.height);
}

// Failure message such as (2) "^", giving both the callout number and its caption.
QString describe(const Callout &c)
{
    return QStringLiteral("(%1) \"%2\"").arg(c.index).arg(QString::fromLatin1(c.caption));
}

} // namespace

void TestCallouts::boards()
{
    // The catalogue row, passed to boardCallouts, boardPictureSize and the picture file name. The
    // size is the picture size in pixels.
    QTest::addColumn<int>("row");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<ExpectedList>("expected");

    const ExpectedList lcd370 = {
        {0, "< Com cable", "ML"},
        {1, "Reset Switch to H, right position >", "MR"},
        {2, "^", "TC"},
        {3, "Set Com Switch to 370, center position  ", "-"},
        {4, "^", "TC"},
        {5, "Set Tx switch  ", "-"},
        {6, "Adjust contrast dial >", "MR"},
    };
    const ExpectedList lcd140 = {
        {0, "< Com cable", "ML"},
        {1, "Reset Switch to H, right position >", "MR"},
        {2, "^", "TC"},
        {3, "Set Com Switch to 140, right position  ", "-"},
        {4, "^", "TC"},
        {5, "Set Tx switch  ", "-"},
        {6, "^", "TC"},
        {7, "Set VQ140 Address to 00 (first switch)  ", "-"},
        {8, "Adjust contrast dial >", "MR"},
    };
    const ExpectedList led260 = {
        {0, " v", "BC"},
        {1, "Com cable ", "-"},
        {2, " v", "BC"},
        {3, "Set Com Jumpers    = for DB25          || for DB9", "-"},
        {4, "   v", "BC"},
        {5, "Tie pin15 to Ground ", "-"},
    };
    const ExpectedList led140 = {
        {0, " v", "BC"},
        {1, "Com cable ", "-"},
        {2, " v", "BC"},
        {3, "Set Com Jumpers    = for DB25          || for DB9", "-"},
        {4, "   v", "BC"},
        {5, "Set VQ140 Address to 00 (first switch)  ", "-"},
        {6, "   v", "BC"},
        {7, "Do not Ground pin15 when VQ140 is used", "-"},
    };
    const ExpectedList network = {
        {9, "< drive VQ140 Ack, inner pair", "ML"},
        {8, "< use '373 latch, 2 jumpers ", "ML"},
        {0, "< Com cable ", "ML"},
        {1, "  >", "BR"},
        {2, " Set Com     Jumpers:    || for DB25  = for DB9", "-"},
        {3, "^", "TC"},
        {4, "  also connect last pair if DB9", "-"},
        {5, "^ Set VQ140 Address to    00 (first jumper A-B)  ", "TL"},
        {6, "^  Modes: Adaptive,n,8,1,     1 of 8 addr, Echo             invalid messages.", "TL"},
        {7, "< use LEDs (two sets)", "ML"},
    };
    const ExpectedList vq610 = {
        {0, "< Com cable", "ML"},
        {1, "< Set VQ140 address to 00 (first switch)", "ML"},
        {2, "< Sw 6 closed, others open", "ML"},
        {3, "^ Set 4 jumpers to VQ610", "TL"},
    };
    const ExpectedList vq640 = {
        {0, "< Com cable ", "ML"},
        {1, "< Set VQ140 address to 00 (first switch)", "ML"},
        {2, "< Sw 6 closed, others open", "ML"},
        {3, "^ Set 4 jumpers to VQ640", "TL"},
    };
    // The VQ630 list matches the VQ640 list except for the caption of its fourth entry.
    ExpectedList vq630 = vq640;
    vq630[3].caption = "^ Set 4 jumpers to VQ630";
    const ExpectedList vq870 = {
        {0, "< Com cable", "ML"},
        {1, "^ Reset Board", "TL"},
        {2, "< Set Com Switch to 870, center position", "ML"},
        {3, "< Jog switch up (disabled)", "ML"},
    };
    const ExpectedList vq890 = {
        {0, "< Com cable", "ML"},
        {1, "^ Reset Board", "TL"},
        {2, "< Set Com Switch to 890, bottom position", "ML"},
        {3, "< Jog switch up (disabled)", "ML"},
    };
    const ExpectedList stepper140 = {
        {0, "< Com cable", "ML"},
        {1, "< Set VQ140 Address to 00 (first switch)", "ML"},
        {2, "< Jog switch up (disabled)", "ML"},
        {3, "< Set Com Switch to 140, top position", "ML"},
        {4, "< Reset Board", "ML"},
    };

    // Row 0 has a picture size but no callouts. The loops in labels and placement therefore run
    // zero times, while picture still checks its file.
    QTest::newRow("0 Custom") << 0 << QSize(438, 157) << ExpectedList();
    QTest::newRow("2 VQB021 with VQ370") << 2 << QSize(438, 157) << lcd370;
    QTest::newRow("3 VQB021 with VQ370 and VQ140") << 3 << QSize(438, 157) << lcd140;
    // Rows 4 and 5 reuse the lists of rows 2 and 3, since their captions are identical.
    QTest::newRow("4 VQB021 with VQ380") << 4 << QSize(438, 157) << lcd370;
    QTest::newRow("5 VQB021 with VQ380 and VQ140") << 5 << QSize(438, 157) << lcd140;
    QTest::newRow("7 VQB260 with VQ260") << 7 << QSize(443, 126) << led260;
    QTest::newRow("8 VQB260 with VQ260 and VQ140") << 8 << QSize(443, 126) << led140;
    QTest::newRow("10 VQB140 with VQ140") << 10 << QSize(436, 265) << network;
    QTest::newRow("12 VQB610 with VQ610 and VQ140") << 12 << QSize(429, 265) << vq610;
    QTest::newRow("13 VQB610 with VQ630 and VQ140") << 13 << QSize(429, 265) << vq630;
    QTest::newRow("14 VQB610 with VQ640 and VQ140") << 14 << QSize(429, 265) << vq640;
    QTest::newRow("16 VQB890 with VQ870") << 16 << QSize(419, 265) << vq870;
    // Rows 17 and 19 share one list, so a change to either board's labels must hold for both.
    QTest::newRow("17 VQB890 with VQ870 and VQ140") << 17 << QSize(419, 265) << stepper140;
    QTest::newRow("18 VQB890 with VQ890") << 18 << QSize(419, 265) << vq890;
    QTest::newRow("19 VQB890 with VQ890 and VQ140") << 19 << QSize(419, 265) << stepper140;
}

void TestCallouts::labels()
{
    QFETCH(int, row);
    QFETCH(ExpectedList, expected);
    const QList<Callout> callouts = boardCallouts(row);
    // The sizes are compared first so that expected[i] in the loop stays in range.
    QCOMPARE(callouts.size(), expected.size());
    for (qsizetype i = 0; i < callouts.size(); ++i) {
        // The position in the list becomes the failure message, locating the mismatched entry.
        const QByteArray where = QByteArray::number(i);
        QVERIFY2(callouts[i].index == expected[i].index, where);
        QVERIFY2(QString::fromLatin1(callouts[i].caption) == expected[i].caption, where);
        QVERIFY2(QString::fromLatin1(callouts[i].anchor) == expected[i].anchor, where);
    }
}

void TestCallouts::placement()
{
    QFETCH(int, row);
    QFETCH(QSize, size);
    // The picture size is confirmed before it is used below as the bound for every callout.
    QCOMPARE(boardPictureSize(row), size);
    const QList<Callout> callouts = boardCallouts(row);

    for (qsizetype i = 0; i < callouts.size(); ++i) {
        const Callout &c = callouts[i];
        // A zero or negative size fails here; such a rectangle would intersect nothing and slip
        // through the overlap checks.
        QVERIFY2(c.width > 0 && c.height > 0, qPrintable(describe(c)));

        // Inside the picture in whole pixels, as the window places the labels:
        // the published positions of the VQB610 boards overhang the right edge
        // by a third of a pixel.
        const int left = qRound(double(c.left) / TwipsPerPixel);
        const int top = qRound(double(c.top) / TwipsPerPixel);
        // The right edge is rounded on its own rather than as left plus width. For example, an
        // edge at 6440 twips gives 429.33, which rounds to 429 and so fits a width of 429.
        const int right = qRound(double(c.left + c.width) / TwipsPerPixel);
        const int bottom = qRound(double(c.top + c.height) / TwipsPerPixel);
        QVERIFY2(left >= 0 && top >= 0 && right <= size.width() && bottom <= size.height(),
                 qPrintable(describe(c)));

        // A follower moves with the arrow listed just before it and must sit
        // against that arrow (at most a pixel away) to read as one callout.
        if (qstrcmp(c.anchor, "-") == 0) {
            // i > 0 is tested first, so callouts[i - 1] is read only when it exists. A follower
            // that follows another follower fails.
            QVERIFY2(i > 0 && qstrcmp(callouts[i - 1].anchor, "-") != 0, qPrintable(describe(c)));
            // Grows the arrow's rectangle by one pixel (15 twips) on each side, so a follower up
            // to a pixel away still counts as touching it.
            const QRect arrow = rectOf(callouts[i - 1]).adjusted(-TwipsPerPixel, -TwipsPerPixel,
                                                                 TwipsPerPixel, TwipsPerPixel);
            QVERIFY2(arrow.intersects(rectOf(c)), qPrintable(describe(c)));
        }

        // No label covers another, arrow and text included.
        for (qsizetype j = i + 1; j < callouts.size(); ++j)
            QVERIFY2(!rectOf(c).intersects(rectOf(callouts[j])),
                     qPrintable(describe(c) + QStringLiteral(" covers ") + describe(callouts[j])));
    }
}

// The artwork must have the size the positions were drawn for, and be drawn:
// no embedded bitmaps.
void TestCallouts::picture()
{
    QFETCH(int, row);
    QFETCH(QSize, size);
    // Builds the file name from the VANTOR_BOARD_PICTURES path with the row padded to two digits,
    // e.g. row 2 gives row02.svg.
    QFile file(QStringLiteral(VANTOR_BOARD_PICTURES "/row%1.svg").arg(row, 2, 10, QLatin1Char('0')));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QXmlStreamReader svg(&file);
    // The first start element must be the svg root, whose attributes are read next.
    QVERIFY(svg.readNextStartElement());
    QCOMPARE(svg.name(), QStringLiteral("svg"));
    const QXmlStreamAttributes a = svg.attributes();
    // toInt() yields 0 for a value with units such as "438px", so the width must be a bare number
    // of pixels.
    QCOMPARE(a.value(QStringLiteral("width")).toInt(), size.width());
    QCOMPARE(a.value(QStringLiteral("height")).toInt(), size.height());
    // The viewBox must start at the origin and match the size, so that one drawing unit is one
    // pixel.
    QCOMPARE(a.value(QStringLiteral("viewBox")).toString(),
             QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
    // Reads to the end, so an image element anywhere in the document fails the test.
    while (!svg.atEnd()) {
        if (svg.readNext() == QXmlStreamReader::StartElement)
            QVERIFY2(svg.name() != QStringLiteral("image"), qPrintable(file.fileName()));
    }
    // Malformed XML also ends the loop early; this check turns that into a failure instead of a
    // pass.
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
}

void TestCallouts::rowsWithoutPicture()
{
    // The rows include one below zero, rows past the last board, and rows between boards, none of
    // which appear in boards().
    for (int row : {-1, 1, 6, 9, 11, 15, 20, 25, 26}) {
        QVERIFY2(boardCallouts(row).isEmpty(), qPrintable(QString::number(row)));
        // An invalid QSize is how boardPictureSize reports that a row has no picture.
        QVERIFY2(!boardPictureSize(row).isValid(), qPrintable(QString::number(row)));
    }
}

// Runs without a GUI application, since these checks use only sizes, rectangles, files and XML.
QTEST_GUILESS_MAIN(TestCallouts)
#include "tst_callouts.moc"
