// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/console/consoletext.h"
#include "core/console/portcodes.h"
#include "core/console/statusline.h"

#include <QTest>

// Qt Test slots that check, with no window shown, how console text is rendered for each direction,
// trimmed and clipped to a window's limit, worded for a failed port open and turned into copied
// text; each `_data` slot feeds its rows to the slot of the same name.
class TestConsoleText : public QObject
{
    Q_OBJECT
private slots:
    void sentRendering_data();
    void sentRendering();
    void receivedRendering();
    void runShowsBytesAsTheWindow();
    void runLineEnds_data();
    void runLineEnds();
    void trimming_data();
    void trimming();
    void oversizedAppendIsClipped();
    void longRunRendersOnlyWhatIsKept_data();
    void longRunRendersOnlyWhatIsKept();
    void openErrors_data();
    void openErrors();
    void copiedAsText_data();
    void copiedAsText();
};

void TestConsoleText::sentRendering_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Sent text shows a CR as its code alone, with no line break after it, unlike received text.
    QTest::newRow("CR alone") << "\r" << "<13>";
    QTest::newRow("NUL") << QString(QChar(0)) << "<0>";
    // The rows bracket the codes written as `<n>` in sent text: 128 and 161 pass, 129 and 160
    // become codes.
    QTest::newRow("128 as itself, 129 and 160 as codes, 161 as itself")
        << QString::fromLatin1("\x80\x81\xa0\xa1") << QString::fromLatin1("\x80<129><160>\xa1");
    QTest::newRow("31 and 32") << QString::fromLatin1("\x1f ") << "<31> ";
    // Readable forms already in the text, such as `<cr>`, are kept as typed and not escaped again.
    QTest::newRow("readable forms pass unchanged") << "W00<cr><ctrl-C>" << "W00<cr><ctrl-C>";
    QTest::newRow("CR LF inside other text") << "A\r\nB" << "A<13><10>B";
}

void TestConsoleText::sentRendering()
{
    QFETCH(QString, text);
    QTEST(renderSent(text), "shown");
}

void TestConsoleText::receivedRendering()
{
    QString out;
    // Each byte 0..255 is appended on its own, so `out` holds all 256 renderings in order.
    for (int b = 0; b < 256; ++b)
        appendReceived(out, uchar(b));
    QString expected;
    for (int b = 0; b < 256; ++b) {
        // The expected form: 0–31 and 128–159 as `<n>`, every other byte as its Latin-1 character;
        // byte 13 gives "<13>\r\n" and byte 65 gives "A".
        if (b <= 31 || (b >= 128 && b <= 159))
            expected += QStringLiteral("<%1>").arg(b) + (b == 13 ? QStringLiteral("\r\n") : QString());
        else
            expected += QChar(ushort(b));
    }
    QCOMPARE(out, expected);

    // Rendered as one run, appended to what is there.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Starting from "kept" shows that the run form appends to the string rather than replacing it.
    QString bulk = QStringLiteral("kept");
    appendReceived(bulk, all.constData(), all.size());
    QCOMPARE(bulk, QStringLiteral("kept") + expected);
}

// The receive window and a run's standard output show every byte the same
// way; only where a line ends differs (the window shows CR as <13> and
// breaks the line after it, a run ends a line at CR or LF).
void TestConsoleText::runShowsBytesAsTheWindow()
{
    // `lastWasCr` starts false for every byte, so no byte here follows a CR from an earlier run.
    for (int b = 0; b < 256; ++b) {
        QString window;
        appendReceived(window, uchar(b));
        QString run;
        bool lastWasCr = false;
        appendReceivedLines(run, QByteArray(1, char(b)), lastWasCr);
        // A lone CR or LF ends the run's line as a single "\n", which no window rendering matches,
        // so those two bytes skip the comparison.
        if (b == '\r' || b == '\n') {
            QCOMPARE(run, QStringLiteral("\n"));
            continue;
        }
        QVERIFY2(run == window, qPrintable(QStringLiteral("byte %1: window %2, run %3").arg(b).arg(window, run)));
        QCOMPARE(receivedByteText(uchar(b)), window);
    }
    // The window follows a CR's code with a line break, while `receivedByteText` gives the code
    // alone.
    QString window;
    appendReceived(window, uchar('\r'));
    QCOMPARE(window, QStringLiteral("<13>\r\n"));
    QCOMPARE(receivedByteText(uchar('\r')), QStringLiteral("<13>"));
}

void TestConsoleText::runLineEnds_data()
{
    QTest::addColumn<QByteArrayList>("runs");
    QTest::addColumn<QString>("shown");
    // Each row's runs go through one shared `lastWasCr` flag, so a line end may fall across runs.
    QTest::newRow("CR LF") << QByteArrayList{"a\r\nb"} << "a\nb";
    QTest::newRow("CR LF split between runs") << QByteArrayList{"a\r", "\nb"} << "a\nb";
    QTest::newRow("CR alone") << QByteArrayList{"a\rb\r"} << "a\nb\n";
    QTest::newRow("LF alone") << QByteArrayList{"a\nb"} << "a\nb";
    QTest::newRow("two CRs") << QByteArrayList{"a\r\rb"} << "a\n\nb";
    QTest::newRow("LF CR") << QByteArrayList{"a\n\rb"} << "a\n\nb";
    // An empty run between CR and LF keeps the flag set, so the pair still gives one break.
    QTest::newRow("CR, an empty run, LF") << QByteArrayList{"a\r", "", "\nb"} << "a\nb";
    // Any other byte clears the flag: the LF after "x" becomes a line end of its own.
    QTest::newRow("CR then another byte, then LF") << QByteArrayList{"a\r", "x", "\n"} << "a\nx\n";
    // Unlike sent text, 160 (0xA0) passes here as itself, while NUL and 128 become codes and DEL
    // stays as is.
    QTest::newRow("DEL and NUL") << QByteArrayList{QByteArray("\x7f\0\x80\xa0", 4)}
                                 << QStringLiteral("\x7f<0><128>") + QChar(0xA0);
}

void TestConsoleText::runLineEnds()
{
    QFETCH(QByteArrayList, runs);
    QString out;
    // Starts false, as for a fresh run with no CR pending.
    bool lastWasCr = false;
    for (const QByteArray &run : std::as_const(runs))
        appendReceivedLines(out, run, lastWasCr);
    QTEST(out, "shown");
}

void TestConsoleText::trimming_data()
{
    QTest::addColumn<QString>("window"); // "send", "send+delay" or "read"
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("appended");
    QTest::addColumn<int>("keptOld"); // old characters kept after "... "; -1: untouched; 0: emptied
    QTest::addColumn<int>("limit");
    // Worked: with the delay off, 8100 − 100 − 4 = 7996 old characters stay, so the "... " mark
    // and the new text take the place of what is dropped.
    QTest::newRow("send: 100 to 8100, delay off") << "send" << 8100 << 100 << 7996 << ConsoleBoxMaxLength;
    // With the delay on, the cut is to four fifths of what is held: 8100 × 4 / 5 = 6480.
    QTest::newRow("send: 100 to 8100, delay on") << "send+delay" << 8100 << 100 << 6480 << ConsoleBoxMaxLength;
    // Held 8000, 191 and 192 bracket the point where `needsTrim` turns true; the second keeps 8000
    // − 192 − 4 = 7804.
    QTest::newRow("send: below the limit") << "send" << 8000 << 191 << -1 << ConsoleBoxMaxLength;
    QTest::newRow("send: just at the limit") << "send" << 8000 << 192 << 7804 << ConsoleBoxMaxLength;
    // New text longer than all that is held leaves nothing of the old text.
    QTest::newRow("send: append larger than the text") << "send" << 300 << 8000 << 0 << ConsoleBoxMaxLength;
    // The read window cuts to four fifths of what it holds: 8190 × 4 / 5 = 6552.
    QTest::newRow("read: 10 to 8190") << "read" << 8190 << 10 << 6552 << ConsoleBoxMaxLength;
    // Held 8180, appending 25 cuts to four fifths (6544), while 26 keeps 8180 − 26 − 4 = 8150.
    QTest::newRow("read: 25 still cuts to 80 %") << "read" << 8180 << 25 << 6544 << ConsoleBoxMaxLength;
    QTest::newRow("read: 26 cuts just enough") << "read" << 8180 << 26 << 8150 << ConsoleBoxMaxLength;
    // The longer history is cut to four fifths of its limit, new text included.
    QTest::newRow("long read: 1000 into a full history") << "read" << LongHistoryLength - 10 << 1000
                                                         << LongHistoryLength * 4 / 5 - 1000 << LongHistoryLength;
    QTest::newRow("long send: 10 into a full history") << "send" << LongHistoryLength - 5 << 10
                                                       << LongHistoryLength * 4 / 5 - 10 << LongHistoryLength;
    QTest::newRow("long read: below the limit") << "read" << 8190 << 10 << -1 << LongHistoryLength;
    // An append of 900000 against a held 200000 empties the old text entirely.
    QTest::newRow("long read: append as long as the history") << "read" << 200000 << 900000 << 0 << LongHistoryLength;
}

void TestConsoleText::trimming()
{
    QFETCH(QString, window);
    QFETCH(int, held);
    QFETCH(int, appended);
    QFETCH(int, keptOld);
    QFETCH(int, limit);
    QString text;
    for (int i = 0; i < held; ++i)
        text += QChar(ushort('a' + i % 26));
    // Only "read" rows go through `trimmedReadBox`; the rest go through `trimmedSendBox`, with the
    // delay flag taken from the "delay" suffix.
    const QString kept = window == QLatin1String("read") ? trimmedReadBox(text, appended, limit)
                                                         : trimmedSendBox(text, appended, window.endsWith("delay"), limit);
    // `needsTrim` must agree with the row: -1 marks the only case where no cut happens.
    QCOMPARE(needsTrim(held, appended, limit), keptOld != -1);
    if (keptOld == -1)
        QCOMPARE(kept, text);
    else if (keptOld == 0)
        QCOMPARE(kept, QString());
    else
        QCOMPARE(kept, QStringLiteral("... ") + text.right(keptOld));
}

void TestConsoleText::oversizedAppendIsClipped()
{
    // A single append of 20000 characters, larger than the window, is clipped by itself to below
    // the limit, with the "... " mark before the text's tail.
    const QString big(20000, QLatin1Char('z'));
    const QString clipped = clippedAppend(big);
    QVERIFY(clipped.size() < ConsoleBoxMaxLength);
    QVERIFY(clipped.startsWith(QLatin1String("... z")));
    QCOMPARE(clippedAppend(QStringLiteral("short")), QStringLiteral("short"));
}

// Rendering only the end of a long received run gives the window exactly
// what rendering all of it and clipping would.
void TestConsoleText::longRunRendersOnlyWhatIsKept_data()
{
    QTest::addColumn<QByteArray>("run");
    // A fixed pattern of byte values, so every run holds a mix of codes, CRs and plain characters
    // and gives the same bytes on each test run.
    const auto mixed = [](qsizetype n) {
        QByteArray b(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i)
            b[i] = char((i * 7919 + i / 3) % 256);
        return b;
    };
    // Sizes around `ConsoleBoxMaxLength` on both sides, plus two far above it.
    for (const qsizetype n : {qsizetype(ConsoleBoxMaxLength) - 6, qsizetype(ConsoleBoxMaxLength) - 5,
                              qsizetype(ConsoleBoxMaxLength) - 1, qsizetype(ConsoleBoxMaxLength),
                              qsizetype(ConsoleBoxMaxLength) + 1, qsizetype(20000), qsizetype(65536)})
        QTest::addRow("mixed bytes, %lld", static_cast<long long>(n)) << mixed(n);
    QTest::newRow("text, just at the limit") << QByteArray(ConsoleBoxMaxLength, 'a');
    QTest::newRow("CRs only, over the limit") << QByteArray(ConsoleBoxMaxLength + 100, '\r');
    QTest::newRow("controls only, under the limit") << QByteArray(ConsoleBoxMaxLength - 10, '\x01');
}

void TestConsoleText::longRunRendersOnlyWhatIsKept()
{
    QFETCH(QByteArray, run);
    QString all;
    appendReceived(all, run.constData(), run.size());
    // Rendering starts at the byte `firstShownReceivedByte` gives; when it is past 0,
    // `clippedReceived` clips the tail, otherwise the tail is the whole run and gets
    // `clippedAppend`.
    const qsizetype first = firstShownReceivedByte(run.size());
    QString tail;
    appendReceived(tail, run.constData() + first, run.size() - first);
    QCOMPARE(first > 0 ? clippedReceived(tail) : clippedAppend(tail), clippedAppend(all));
    // What the receive window keeps before it, whatever it held, is the same too.
    for (const qsizetype held : {0, 10, 4000, ConsoleBoxMaxLength - 2}) {
        const QString window(held, QLatin1Char('w'));
        const QString shown = first > 0 ? clippedReceived(tail) : clippedAppend(tail);
        const QString viaTail = (needsTrim(held, shown.size()) ? trimmedReadBox(window, shown.size()) : window) + shown;
        const QString viaAll = (needsTrim(held, all.size()) ? trimmedReadBox(window, all.size()) : window) + clippedAppend(all);
        QCOMPARE(viaTail, viaAll);
    }
}

void TestConsoleText::openErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString holder = QStringLiteral("ttyUSB0 is in use by another Vantor window (process 7).");
    // The holder's text, when known, goes last, after the device line.
    QTest::newRow("in use, its holder last") << int(PortAlreadyOpen) << holder << "Com Error"
                                             << "Can Not Open COM1.\r\nAnother App is using it.\r\nDevice: "
                                                "/dev/ttyUSB0\r\n" + holder;
    QTest::newRow("in use, holder unknown") << int(PortAlreadyOpen) << "" << "Com Error"
                                            << "Can Not Open COM1.\r\nAnother App is using it.\r\nDevice: /dev/ttyUSB0";
    // For a port that is in use or missing, a fixed reason replaces the detail, so "Permission
    // denied" does not appear.
    QTest::newRow("missing") << int(InvalidPort) << "Permission denied" << "Com Error"
                             << "Can Not Open COM1.\r\nPort does Not Exist.\r\nDevice: /dev/ttyUSB0";
    // Any other code is added to the title, and the detail stands as the reason line.
    QTest::newRow("other code in the title") << 8015 << "Permission denied" << "Com Error8015"
                                             << "Can Not Open COM1.\r\nPermission denied\r\nDevice: /dev/ttyUSB0";
}

void TestConsoleText::openErrors()
{
    QFETCH(int, code);
    QFETCH(QString, detail);
    // Port name "1" appears as "COM1"; the last argument is the line separator used between the
    // message's lines.
    const OpenErrorMessage m =
        openErrorMessage(QStringLiteral("1"), code, QStringLiteral("/dev/ttyUSB0"), detail, QStringLiteral("\r\n"));
    QTEST(m.title, "title");
    QTEST(m.text, "text");
}

// The receive window's text as it shows it (a received CR as "<13>" and a
// line break), and the part copied: from..to, or all of it for -1.
void TestConsoleText::copiedAsText_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("copied");
    // A CR code with its break copies as one newline, and an LF code just after it adds nothing,
    // so "<13>\n<10>" yields a single "\n".
    QTest::newRow("CR LF") << "OK<13>\n<10>READY<13>\n<10>" << 0 << -1 << "OK\nREADY\n";
    QTest::newRow("CR LF, CR LF: an empty line") << "A<13>\n<10><13>\n<10>B" << 0 << -1 << "A\n\nB";
    QTest::newRow("CR alone") << "A<13>\nB<13>\n" << 0 << -1 << "A\nB\n";
    QTest::newRow("LF alone") << "A<10>B<10>" << 0 << -1 << "A\nB\n";
    QTest::newRow("LF CR: two line ends") << "A<10><13>\nB" << 0 << -1 << "A\n\nB";
    // Codes other than CR and LF stay as their `<n>` text.
    QTest::newRow("other marks stay") << "<0>A<9>B<27>[2J<127><255><13>\n<10>"
                                      << 0 << -1 << "<0>A<9>B<27>[2J<127><255>\n";
    QTest::newRow("marks taken apart stay") << "<1<13>\n<10>3>" << 0 << -1 << "<1\n3>";
    // U+2029 is the block separator that `QTextCursor::selectedText` puts in place of a line
    // break, and it counts as the break here.
    QTest::newRow("CR LF as a selection gives it") << "A<13>\u2029<10>B" << 0 << -1 << "A\nB";
    QTest::newRow("CR LF with the text's CR LF") << "A<13>\r\n<10>B" << 0 << -1 << "A\nB";
    QTest::newRow("times view lines") << "[12:00:00.000] hi<13>\n<10>\n[12:00:01.000] there"
                                      << 0 << -1 << "[12:00:00.000] hi\n\n[12:00:01.000] there";
    QTest::newRow("trim mark stays") << "... K<13>\n<10>" << 0 << -1 << "... K\n";
    QTest::newRow("empty") << "" << 0 << -1 << "";
    // Parts of "A<13>\n<10>B": 0 A, 1..4 <13>, 5 break, 6..9 <10>, 10 B.
    QTest::newRow("line without its end") << "A<13>\n<10>B" << 0 << 1 << "A";
    // Ending at 5, just past the CR code, already gives the newline.
    QTest::newRow("up to the CR mark") << "A<13>\n<10>B" << 0 << 5 << "A\n";
    QTest::newRow("up to the break") << "A<13>\n<10>B" << 0 << 6 << "A\n";
    QTest::newRow("up to the LF mark") << "A<13>\n<10>B" << 0 << 10 << "A\n";
    // From 6, the LF code that opens the line after a CR's break is still dropped, even with the
    // CR outside the range.
    QTest::newRow("from the line's start") << "A<13>\n<10>B" << 6 << 11 << "B";
    QTest::newRow("from the break") << "A<13>\n<10>B" << 5 << 11 << "B";
    QTest::newRow("from the CR mark") << "A<13>\n<10>B" << 1 << 11 << "\nB";
    // Starting inside the CR code keeps its partial text "13>" and then the newline.
    QTest::newRow("from inside the CR mark") << "A<13>\n<10>B" << 2 << 11 << "13>\nB";
    // The first LF code after the CR's break is dropped, and the second one gives the newline.
    QTest::newRow("from the LF's line start after a lone CR") << "A<13>\n<10><10>B" << 6 << 15 << "\nB";
    // With no CR before it, an LF code at the start becomes a newline.
    QTest::newRow("LF at the start of the text") << "<10>B" << 0 << -1 << "\nB";
    // After a plain line break, such as one from the times view, the LF code counts as its own
    // newline.
    QTest::newRow("LF after a line break of the times view") << "x\n<10>B" << 2 << -1 << "\nB";
}

void TestConsoleText::copiedAsText()
{
    QFETCH(QString, window);
    QFETCH(int, from);
    QFETCH(int, to);
    // A `to` of -1 selects up to the end of the window text.
    QTEST(::copiedAsText(window, from, to < 0 ? window.size() : to), "copied");
}

QTEST_GUILESS_MAIN(TestConsoleText)
#include "tst_consoletext.moc"
