// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/numbertext.h"
#include "core/settings/xferranges.h"

#include <QTest>

#include <limits>

class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    void captionValue_data();
    void captionValue();
    void captionInt_data();
    void captionInt();
    void signedDecimal_data();
    void signedDecimal();
    void scriptCaptionsHeldToRange_data();
    void scriptCaptionsHeldToRange();
};

// Reading skips leading spaces, takes an optional sign, digits and an optional fraction, and stops
// at the first character that can't continue the number; text with no number, OFF included, reads
// as 0.
void TestNumberText::captionValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "1024" << 1024.0;
    QTest::newRow("signed format, positive") << " 5" << 5.0;
    QTest::newRow("signed format, negative") << "-1" << -1.0;
    QTest::newRow("many leading blanks") << "    25" << 25.0;
    QTest::newRow("OFF") << "OFF" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks only") << "   " << 0.0;
    QTest::newRow("trailing text") << "9600A" << 9600.0;
    QTest::newRow("data bits with plus") << "8+" << 8.0;
    QTest::newRow("fraction") << "2.5" << 2.5;
    QTest::newRow("fraction without integer part") << ".5" << 0.5;
    QTest::newRow("point without digits") << "7." << 7.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    // The blank ends the number, so "1 024" reads as 1, not 1024.
    QTest::newRow("blank inside stops the number") << "1 024" << 1.0;
    QTest::newRow("letters first") << "abc12" << 0.0;
    // Only the space counts as a leading blank: after a tab, or with a non-ASCII digit, nothing is
    // read, giving 0.
    QTest::newRow("tab is not a blank") << "\t5" << 0.0;
    QTest::newRow("non-ASCII digits are not digits") << QString::fromUtf8("\u0663") << 0.0;
    // A 1 followed by 400 zeros is beyond the largest double, so it reads as infinity rather than
    // 0.
    QTest::newRow("huge") << "1" + QString(400, QLatin1Char('0')) << std::numeric_limits<double>::infinity();
}

void TestNumberText::captionValue()
{
    QFETCH(QString, text);
    QTEST(::captionValue(text), "value");
}

// The read value is rounded half to even, then clamped to the int range: 2.5 gives 2, 3.5 gives 4,
// −0.5 gives 0, and 2.51 gives 3.
void TestNumberText::captionInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("half to even, down") << "2.5" << 2;
    QTest::newRow("half to even, up") << "3.5" << 4;
    QTest::newRow("negative half") << "-0.5" << 0;
    QTest::newRow("above half") << "2.51" << 3;
    QTest::newRow("OFF") << "OFF" << 0;
    QTest::newRow("not a number") << "abc" << 0;
    // Values beyond int, including the infinity of the huge text, stop at its bounds rather than
    // wrapping.
    QTest::newRow("too large clamps") << "99999999999" << std::numeric_limits<int>::max();
    QTest::newRow("too small clamps") << "-99999999999" << std::numeric_limits<int>::min();
    QTest::newRow("overflowing double clamps") << "1" + QString(400, QLatin1Char('0'))
                                               << std::numeric_limits<int>::max();
}

void TestNumberText::captionInt()
{
    QFETCH(QString, text);
    QTEST(::captionInt(text), "value");
}

// Values from zero up get a leading space where negatives get '-', so every result starts with a
// sign column: 8192 gives " 8192".
void TestNumberText::signedDecimal_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("positive") << qint64(5) << " 5";
    QTest::newRow("zero") << qint64(0) << " 0";
    QTest::newRow("negative") << qint64(-1) << "-1";
    QTest::newRow("large") << qint64(8192) << " 8192";
}

void TestNumberText::signedDecimal()
{
    QFETCH(qint64, value);
    QTEST(::signedDecimal(value), "text");
}

// What a script's set-up line writes into the buffer frame's captions.
void TestNumberText::scriptCaptionsHeldToRange_data()
{
    QTest::addColumn<QString>("field"); // RBUF, TBUF or DELAY
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("kept");
    // A delay is held to −1 … 25: out of range it becomes the bound in signed format (" 25"), in
    // range it keeps the text as written, and OFF or text without a number is left alone.
    QTest::newRow("delay of days") << "DELAY" << "2000000000" << " 25";
    QTest::newRow("delay at the top kept as written") << "DELAY" << "25" << "25";
    QTest::newRow("delay below -1") << "DELAY" << "-5" << "-1";
    QTest::newRow("delay OFF") << "DELAY" << "OFF" << "OFF";
    QTest::newRow("delay without a number") << "DELAY" << "SLOW" << "SLOW";
    // A receive buffer is held to at most 8192; a value inside the bounds stays as written, even
    // off the grid.
    QTest::newRow("receive buffer too large") << "RBUF" << "10000" << "8192";
    QTest::newRow("receive buffer off the grid kept") << "RBUF" << "1000" << "1000";
    // A receive buffer of size 0 would drop everything received: below 1 it is OFF.
    QTest::newRow("receive buffer negative") << "RBUF" << "-512" << "OFF";
    QTest::newRow("receive buffer zero") << "RBUF" << "0" << "OFF";
    // Below 1, including 0.4, and for text with no number or 'off' in any case, the receive buffer
    // caption becomes OFF.
    QTest::newRow("receive buffer below one") << "RBUF" << "0.4" << "OFF";
    QTest::newRow("receive buffer off in small letters") << "RBUF" << "off" << "OFF";
    QTest::newRow("receive buffer without a number") << "RBUF" << "LARGE" << "OFF";
    QTest::newRow("receive buffer OFF") << "RBUF" << "OFF" << "OFF";
    QTest::newRow("receive buffer smallest") << "RBUF" << "1" << "1";
    // A transmit buffer is held to 0 … 4096; 'OFF' in any case is kept, written in capitals.
    QTest::newRow("transmit buffer too large") << "TBUF" << "99999999999" << "4096";
    // A transmit buffer of 0 still sends, a character at a time.
    QTest::newRow("transmit buffer zero kept") << "TBUF" << "0" << "0";
    QTest::newRow("transmit buffer negative") << "TBUF" << "-512" << "0";
    QTest::newRow("transmit buffer OFF") << "TBUF" << "OFF" << "OFF";
    QTest::newRow("transmit buffer off in small letters") << "TBUF" << "Off" << "OFF";
}

void TestNumberText::scriptCaptionsHeldToRange()
{
    QFETCH(QString, field);
    QFETCH(QString, written);
    // DELAY and RBUF have their own clamps; TBUF goes through the generic buffer clamp with the
    // transmit range.
    const QString kept = field == QLatin1String("DELAY") ? clampedDelayCaption(written)
        : field == QLatin1String("RBUF")                 ? clampedReceiveBufferCaption(written)
                                                         : clampedBufferCaption(written, TransmitBufferRange);
    QTEST(kept, "kept");
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
