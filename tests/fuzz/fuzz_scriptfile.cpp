// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes as a script file and checks what the script box
// promises: a load and a save give back every byte; positions map between
// the script and the box's text both ways; a program control inserted from
// the Edit menu at any selection keeps the text around it, stands on a line
// of its own and leaves its hint selected.
//
// The whole input is the script (Latin-1). Its last bytes double as the
// parameters: selection ends, menu item and board.

#include "fuzzcheck.h"

#include "core/boards/boardcatalogue.h"
#include "core/script/insertcontrol.h"
#include "core/script/scriptdisplay.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

const QLatin1String CrLf("\r\n");
constexpr char16_t ParagraphSeparator = 0x2029;

// The Edit menu's items that insert something, with their captions.
struct Item
{
    int index;
    const char *caption;
};
const Item items[] = {
    {2, "<Notes>   .. not transmitted. "},
    {3, "<Prompt> .. prompt user to continue."},
    {4, "<Input>    .. prompt user for script variable."},
    {6, "<Branch> .. prompt user for Y/N branch or cancel download."},
    {7, "<Jump>    .. Jump to marker location."},
    {8, "<Loop>    .. Loop to marker location for count."},
    {9, "<Marker> .. target location for Jump, Loop, or Yes/No branch."},
    {11, "<Ascii>     .. <Dec> or [Hex] codes embedded in line."},
    {12, "<Delay>   .. value x 1/10 Second between all subsequent lines."},
    {14, "<Board>   .. Set board to be opened (inserts current board)."},
    {15, "<Setup>   .. Com port setup parameters (inserts current values)."},
    {16, "<End>      .. Optional.  Download will terminate at this statement."},
    {18, "<Wait>      .. wait for a reply holding the text, up to the seconds."},
    {19, "<IfReply>  .. Jump to marker when the last reply holds the text."},
    {20, "<OnTimeout> .. marker to Jump to when a Wait runs out."},
    {21, "<SendReply> .. send the line, <REPLY> standing for the last reply."},
    {22, "<ShowReply> .. prompt user with the line and the last reply."},
};

// Reads parameters from the end of the input, last byte first.
class Tail
{
public:
    explicit Tail(const QByteArray &input)
        : m_input(input)
    {
    }

    uint next16()
    {
        const uint hi = byte();
        return hi << 8 | byte();
    }
    uint byte() { return m_used < m_input.size() ? uchar(m_input.at(m_input.size() - 1 - m_used++)) : 0; }

private:
    const QByteArray &m_input;
    qsizetype m_used = 0;
};

bool splitsLineEnd(const QString &script, qsizetype q)
{
    return q > 0 && q < script.size() && script.at(q - 1) == QLatin1Char('\r') && script.at(q) == QLatin1Char('\n');
}

// The editor keeps paragraphs apart with U+2029 in its raw text.
QString asEditorText(QString display)
{
    display.replace(QLatin1Char('\n'), QChar(ParagraphSeparator));
    return display;
}

void checkDisplay(const QString &script, const QString &display)
{
    CHECK(displayToScript(display) == script);
    CHECK(displayToScript(asEditorText(display)) == script);
    CHECK(display.size() == script.size() - script.count(CrLf));
    // Every byte shows as something visible; only CR LF is a line break.
    for (const QChar ch : display) {
        const char16_t c = ch.unicode();
        CHECK(c != '\r' && c != 0x7f);
        CHECK(c >= 0x20 || c == '\n' || c == '\t');
        CHECK(c <= 0xff || (c >= 0x2400 && c <= 0x241f) || c == 0x2421);
    }
}

void checkPositions(const QString &script, const QString &display, const std::vector<qsizetype> &displayPositions,
                    const std::vector<qsizetype> &scriptPositions)
{
    const QString editor = asEditorText(display);
    for (const qsizetype p : displayPositions) {
        const qsizetype q = scriptPosition(display, p);
        CHECK(q >= 0 && q <= script.size());
        CHECK(scriptPosition(editor, p) == q);
        CHECK(!splitsLineEnd(script, q));
        CHECK(displayPosition(script, q) == p);
        CHECK(displayToScript(display.left(p)) == script.left(q));
    }
    for (const qsizetype q : scriptPositions) {
        const qsizetype p = displayPosition(script, q);
        CHECK(p >= 0 && p <= display.size());
        CHECK(scriptPosition(display, p) == (splitsLineEnd(script, q) ? q - 1 : q));
    }
}

// The Edit menu at a selection of the script box, from a to b in the box's
// text, as ComMain and the box do it.
void checkInsertion(const QString &script, const QString &display, qsizetype a, qsizetype b, const ControlText &control)
{
    const QString editor = asEditorText(display);
    const qsizetype s = scriptPosition(editor, a);
    const qsizetype l = scriptPosition(editor, b) - s;
    CHECK(l >= 0 && s + l <= script.size());
    const Insertion ins = placeControl(script, s, l, control);

    // Only line ends are added around the control.
    const qsizetype lead = ins.text.startsWith(CrLf) && !control.text.startsWith(CrLf) ? 2 : 0;
    CHECK(ins.text.mid(lead, control.text.size()) == control.text);
    const QString after = ins.text.mid(lead + control.text.size());
    CHECK(after.isEmpty() || after == CrLf);

    // The script outside the selection is kept, and the control stands on a
    // line of its own.
    const QString result = script.left(s) + ins.text + script.mid(s + l);
    const qsizetype start = s + lead;
    const qsizetype end = start + control.text.size();
    CHECK(start == 0 || result.mid(start - 2, 2) == CrLf);
    CHECK(control.text.endsWith(CrLf) || result.mid(end, 2) == CrLf);

    // The selection afterwards lies inside the inserted text and runs to its end.
    // The selection lies inside the inserted text and never holds a line
    // end, so typing over it cannot join two lines.
    CHECK(ins.selStart >= s && ins.selLength >= 0 && ins.selStart + ins.selLength <= s + ins.text.size());
    CHECK(!ins.text.mid(ins.selStart - s, ins.selLength).contains(QLatin1Char('\n')));
    CHECK(!ins.text.mid(ins.selStart - s, ins.selLength).contains(QLatin1Char('\r')));
    CHECK(ins.selStart + ins.selLength <= result.size());

    // The box replaces its selection with the shown form of the text; read
    // back, that is the result, and a reload would show the same.
    const QString shown = editor.left(a) + scriptToDisplay(ins.text) + editor.mid(b);
    CHECK(displayToScript(shown) == result);
    CHECK(asEditorText(scriptToDisplay(result)) == asEditorText(shown));

    // The box selects the hint: the same characters, mapped to the display.
    const qsizetype da = displayPosition(result, ins.selStart);
    const qsizetype db = displayPosition(result, ins.selStart + ins.selLength);
    CHECK(0 <= da && da <= db && db <= shown.size());
    CHECK(displayToScript(shown.mid(da, db - da)) == ins.text.mid(ins.selStart - s, ins.selLength));
}

// placeControl on any selection of the script, also one that splits a CR LF
// (the box never gives one, but the rules must still hold).
void checkRawPlacement(const QString &script, qsizetype s, qsizetype l, const ControlText &control)
{
    const Insertion ins = placeControl(script, s, l, control);
    CHECK(ins.text.contains(control.text));
    const QString result = script.left(s) + ins.text + script.mid(s + l);
    // The selection lies inside the inserted text and never holds a line
    // end, so typing over it cannot join two lines.
    CHECK(ins.selStart >= s && ins.selLength >= 0 && ins.selStart + ins.selLength <= s + ins.text.size());
    CHECK(!ins.text.mid(ins.selStart - s, ins.selLength).contains(QLatin1Char('\n')));
    CHECK(!ins.text.mid(ins.selStart - s, ins.selLength).contains(QLatin1Char('\r')));
    CHECK(ins.selStart + ins.selLength <= result.size());
    CHECK(result.startsWith(script.left(s)) && result.endsWith(script.mid(s + l)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const BoardCatalogue catalogue = buildBoardCatalogue();

    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString script = QString::fromLatin1(input);
    const QString display = scriptToDisplay(script);
    checkDisplay(script, display);

    // Any text the editor may hold (typed or pasted, beyond Latin-1 too)
    // saves as bytes that load back to the same bytes.
    const QString typed = QString::fromUtf16(reinterpret_cast<const char16_t *>(input.constData()), input.size() / 2);
    const QString saved = displayToScript(typed);
    for (const QChar ch : saved)
        CHECK(ch.unicode() <= 0xff);
    CHECK(displayToScript(scriptToDisplay(saved)) == saved);

    Tail tail(input);
    std::vector<qsizetype> displayPositions;
    std::vector<qsizetype> scriptPositions;
    if (display.size() <= 300) {
        for (qsizetype p = 0; p <= display.size(); ++p)
            displayPositions.push_back(p);
        for (qsizetype q = 0; q <= script.size(); ++q)
            scriptPositions.push_back(q);
    } else {
        displayPositions = {0, display.size()};
        scriptPositions = {0, script.size()};
        for (int k = 0; k < 4; ++k) {
            displayPositions.push_back(qsizetype(tail.next16()) % (display.size() + 1));
            scriptPositions.push_back(qsizetype(tail.next16()) % (script.size() + 1));
        }
    }
    checkPositions(script, display, displayPositions, scriptPositions);

    qsizetype a = qsizetype(tail.next16()) % (display.size() + 1);
    qsizetype b = qsizetype(tail.next16()) % (display.size() + 1);
    if (a > b)
        std::swap(a, b);
    const Item &item = items[tail.byte() % std::size(items)];
    const uint board = tail.byte() % (CatalogueLastBoardIndex + 2);
    const QString boardTag = board <= CatalogueLastBoardIndex ? catalogue[board].Tag : QString();
    SetupValues setup;
    setup.port = QStringLiteral("1");
    setup.baud = QStringLiteral("9600");
    setup.parity = QStringLiteral("None");
    setup.dataBits = QStringLiteral("8");
    setup.stopBits = QStringLiteral("1");
    setup.rcvBuffer = QStringLiteral("1024");
    setup.xmtBuffer = QStringLiteral("512");
    setup.delay = QStringLiteral("OFF");
    setup.address = QStringLiteral("00");
    const ControlText control = programControlText(item.index, QString::fromLatin1(item.caption), boardTag, setup);
    CHECK(!control.text.isEmpty() && control.caret >= 0 && control.caret <= control.text.size());
    checkInsertion(script, display, a, b, control);

    const qsizetype s = qsizetype(tail.next16()) % (script.size() + 1);
    const qsizetype l = qsizetype(tail.next16()) % (script.size() - s + 1);
    checkRawPlacement(script, s, l, control);
    return 0;
}
