// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/boards/boardtips.h"

#include <QByteArray>
#include <QStringList>

#include <span>

namespace {

using Paragraphs = std::span<const char *const>;

// The heading of the test section; the instructions line follows it directly,
// without the empty line that separates all other paragraphs.
constexpr const char *testHeading = "TEST:";

// Board texts. Steps are numbered across both sections; the double blanks and
// the "<cr>" / "<ctrl-X>" key names are what the user reads, keep them as they are.

// VQB021 with VQ370 or VQ380 behind the network chip.
constexpr const char *lcdNetworkTips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Set address switch to '00', the first switch position.",
    "3>  Use Auto CR  (default).",
    testHeading,
    "(Enter the following Commands. The program will add the W00 address prefix as you type.)",
    "4>  ABCD<cr>  (writes to LCD)",
    "5>  <ctrl-C>  (sets cmd mode)",
    "6>  B  70,40,110,20<cr>  (draws a box)",
    "7>  V  6<cr>  (opens a tiny viewport)",
    "8>  <ctrl-D>  (set display mode)",
    "9>  Hello<cr>  (writes into viewport)",
    "10>  <ctrl-K>   (clears viewport)",
};

// VQB021 with VQ370 or VQ380 alone.
constexpr const char *lcdTips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Use Auto CR  (default).",
    testHeading,
    "(Enter the following Commands.)",
    "3>  ABCD<cr>  (writes to LCD)",
    "4>  <ctrl-C>  (sets cmd mode)",
    "5>  B  70,40,110,20<cr>  (draws a box)",
    "6>  V  6<cr>  (opens a tiny viewport)",
    "7>  <ctrl-D>  (set display mode)",
    "8>  Hello<cr>  (writes into viewport)",
    "9>  <ctrl-K>   (clears viewport)",
};

// Used for the "140" tag alone: steps 1 to 6 are settings and 7 to 8 the test. It is the only text
// here that has the user switch the program's own addressing to 'None', and its test relies on an
// echo for the invalid address 03 and none for 00.
constexpr const char *networkTips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Set address jumper W4 to '00', the first A-B posts.",
    "3>  Set VQ140 mode jumpers W7 as shown for Adaptive baud, no parity, 8-bit data, 1 stop bit, ASCII "
    "characters, decoded 1 of 8 addressing, and Echo Invalid messages.",
    "4>  Turn off automatic addressing by selecting 'None' in the VQ140 settings under Address.",
    "5>  Use Auto Baud when asked  (sends 2 CR to adapt baud rate).",
    "6>  If the Board is reset, run Auto Baud to resynchronize the Baud Rate before any other characters are "
    "sent.",
    testHeading,
    "(Enter the following Commands.)",
    "7>  W03Test<cr> ('W03Test' should echo back to the Receive window, since address 03 is invalid.)",
    "8>  W00Valid<cr>  (The VQ140 will accept the string, and it will not echo back.  Address 0 LED will "
    "flash, and Data LEDs will flash.)",
};

// Used for "260/140": steps 1 to 4 are settings and 5 to 16 the test, numbered on from the
// settings as in every text here. Step 15 sends its CR by hand with <ctrl-Enter> because step 11
// had Auto CR turned off.
constexpr const char *ledNetworkTips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Set address switch to '00', the first switch position.",
    "3>  Use Auto Baud when asked  (sends 2 CR to adapt baud rate).",
    "4>  If the Board is reset, run Auto Baud to resynchronize the Baud Rate before any other characters are "
    "sent.",
    testHeading,
    "(Enter the following Commands. The program will add the W00 address prefix, when necessary, as you type.)",
    "5>  <ctrl-C>  (Sets cmd mode. No CR)",
    "6>  N  1,8<cr>  (One LED module with 8 char.)",
    "7>  M  8<cr>  (Set mode bit 3 to use internal scroll buffer.)",
    "8>  <ctrl-D>  (Display mode.)",
    "9>  ABCD<cr>  (Shows on display.)",
    "10>  Typing more text will show results.<cr>   (Enter up to 53 char text.)",
    "11>  Turn OFF Auto CR in Menu Settings, since each CR will clear the display.",
    "12>  <ctrl-S>  (Scrolls the text one character left. Repeat several times to see results.)",
    "13>  <ctrl-R>  (Scroll right.)",
    "14>  <ctrl-C>  (cmd mode.)",
    "15>  C  1<cr><ctrl-Enter>  (Turns on clock and enables scroll buffer.  Manual CR was sent.  All new text "
    "will start after the eleventh clock digit.  <Ctrl-S> will get there.)",
    "16>  <ctrl-D>  (Display mode.)",
};

// Used for "260": the LED test of ledNetworkTips without the address and Auto Baud steps and
// without turning Auto CR off, so its steps run 1 to 13 instead of 1 to 16.
constexpr const char *ledTips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Use Auto CR  (default).",
    testHeading,
    "(Enter the following Commands.)",
    "3>  <ctrl-C>  (Sets cmd mode. No CR)",
    "4>  N  1,8<cr>  (One LED module with 8 char.)",
    "5>  M  8<cr>  (Set mode bit 3 to use internal scroll buffer.)",
    "6>  <ctrl-D>  (Display mode.)",
    "7>  ABCD<cr>  (Shows on display.)",
    "8>  Typing more text will show results.<cr>   (Enter up to 53 char text.)",
    "9>  <ctrl-S>  (Scrolls the text one character left. Repeat several times to see results.)",
    "10>  <ctrl-R>  (Scroll right.)",
    "11>  <ctrl-C>",
    "12>  C  1<cr>  (Turn on clock and enable scroll buffer.  All new text will start after the eleventh clock "
    "digit.  <Ctrl-S> will get there.)",
    "13>  <ctrl-D>  (Display mode.)",
};

// The three VQB610 texts share their settings and the start of the test, and
// run the same stored program with each chip's own rates and step counts.
constexpr const char *stepper610Tips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Set address switch to '00', the first switch position.",
    "3>  Use Auto CR  (default).",
    testHeading,
    "(Enter the following Uppercase Commands. The program will add the W00 address prefix as you type.)",
    "4>  C<cr>  (User LED on).",
    "5>  B<cr>  (User LED off).",
    "6>  R  100<cr>  (define rate).",
    "7>  S  255<cr>  (define slope).",
    "8>  N  200<cr>  (number of steps).",
    "9>  E<cr>  (Enter program storage - no execution yet).",
    "10>  +<cr>  (CW direction).",
    "11>  G<cr>  (Go 200 steps CW).",
    "12>  C<cr>  (User LED on).",
    "13>  -<cr>  (CCW direction).",
    "14>  G<cr>  (Go 200 steps CCW).",
    "15>  B<cr>  (User LED off).",
    "16>  0<cr>  (End of program. Set Command mode).",
    "17>  QD<cr>  (Quit program storage (No CR after Q).  DoItNow - Run the stored program.",
    "The VQ610 Busy LED and program Run LED go on.  The Pulse LED will flash with each step, and the User LED "
    "will toggle. Motion Complete LED goes on at end of motion.",
    "18>  Additional D-commands will repeatedly execute the stored program.",
};

// Used for "630/140": the same 18 numbered steps as stepper610Tips with rate 200 and 300 steps
// where that text has 100 and 200. The unnumbered sentence after step 17 is an array entry of its
// own, so it gets its own paragraph and empty line.
constexpr const char *stepper630Tips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Set address switch to '00', the first switch position.",
    "3>  Use Auto CR  (default).",
    testHeading,
    "(Enter the following Uppercase Commands. The program will add the W00 address prefix as you type.)",
    "4>  C<cr>  (User LED on).",
    "5>  B<cr>  (User LED off).",
    "6>  R  200<cr>  (define rate).",
    "7>  S  255<cr>  (define slope).",
    "8>  N  300<cr>  (number of steps).",
    "9>  E<cr>  (Enter program storage - no execution yet).",
    "10>  +<cr>  (CW direction).",
    "11>  G<cr>  (Go 300 steps CW).",
    "12>  C<cr>  (User LED on).",
    "13>  -<cr>  (CCW direction).",
    "14>  G<cr>  (Go 300 steps CCW).",
    "15>  B<cr>  (User LED off).",
    "16>  0<cr>  (End of program. Set Command mode).",
    "17>  QD<cr>  (Quit program storage (No CR after Q).  DoItNow - Run the stored program.)",
    "The VQ630 Busy LED and program Run LED go on.  The Pulse LED will flash with each step, and the User LED "
    "and Dir LED will toggle. Motion Complete LED goes on at end of motion.",
    "18>  Additional D-commands will repeatedly execute the stored program.",
};

// Used for "640/140": one step longer than the other two VQB610 texts because step 8 sets a first
// rate with F, so the stored program ends at step 18, runs with QX, and repeats with X rather than
// D.
constexpr const char *stepper640Tips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Set address switch to '00', the first switch position.",
    "3>  Use Auto CR  (default).",
    testHeading,
    "(Enter the following Uppercase Commands. The program will add the W00 address prefix as you type.)",
    "4>  C<cr>  (User LED on).",
    "5>  B<cr>  (User LED off).",
    "6>  R  50<cr>  (define slew Rate).",
    "7>  S  255<cr>  (define slope).",
    "8>  F  10<cr>  (define First rate).",
    "9>  N  800<cr>  (number of steps).",
    "10>  E<cr>  (Enter program storage - no execution yet - Prog LED on).",
    "11>  +<cr>  (CW direction).",
    "12>  G<cr>  (Go 800 steps CW).",
    "13>  C<cr>  (User LED on).",
    "14>  -<cr>  (CCW direction).",
    "15>  G<cr>  (Go 800 steps CCW).",
    "16>  B<cr>  (User LED off).",
    "17>  0<cr>  (End of program. Set Command mode).",
    "18>  QX<cr>  (Quit program storage (No CR after Q).  eXecute the stored program.)",
    "The VQ640 Busy LED and program Run LED go on.  The Pulse LED will flash with each step, and the User LED "
    "and Dir LED will toggle. Motion Complete LED goes on at end of motion.",
    "19>  Additional X-commands will repeatedly execute the stored program.",
};

// VQB890 with VQ870 or VQ890 behind the network chip: the two differ only in
// the target position and the answer it produces.
constexpr const char *stepper870NetworkTips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Set address switch to '00', the first switch position.",
    "3>  Use Auto CR  (default).",
    testHeading,
    "(Enter the following Commands. The program will add the W00 address prefix as you type.)",
    "4>  +<cr>  (Dir LED on).",
    "5>  -<cr>  (Dir LED off).",
    "6>  /B  0<cr>  (LED on).",
    "7>  B  0<cr>  (LED off).",
    "8>  A  0<cr>  (zero the position).",
    "9>  P  40<cr>  (step to position 40).",
    "10>  O  81h<cr>  (Set mode for parallel response through VQ140).",
    "11>  ?  P<cr>  (answers R00 P=00000040  in Receive window).",
};

// Used for "890/140": identical to stepper870NetworkTips except for target position 90 in step 9
// and in the expected answer of step 11.
constexpr const char *stepper890NetworkTips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Set address switch to '00', the first switch position.",
    "3>  Use Auto CR  (default).",
    testHeading,
    "(Enter the following Commands. The program will add the W00 address prefix as you type.)",
    "4>  +<cr>  (Dir LED on).",
    "5>  -<cr>  (Dir LED off).",
    "6>  /B  0<cr>  (LED on).",
    "7>  B  0<cr>  (LED off).",
    "8>  A  0<cr>  (zero the position).",
    "9>  P  90<cr>  (step to position 90).",
    "10>  O  81h<cr>  (Set mode for parallel response through VQ140).",
    "11>  ?  P<cr>  (answers R00 P=00000090  in Receive window).",
};

// Used for "870" alone: no address step and no W00 prefix. It has five settings steps, one more
// than stepper890Tips because of the CTS step, so its test runs 6 to 12.
constexpr const char *stepper870Tips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Use Auto CR  (default).",
    "3>  Use Auto Baud when asked  (sends 2 CR to adapt baud rate).",
    "4>  Allow program to set up CTS when asked.  The CTS LED (B6) will light.)",
    "5>  If the Board is reset, re-select the board to resynchronize the Com settings.",
    testHeading,
    "(Enter the following Commands.)",
    "6>  +<cr>  (Dir LED on).",
    "7>  -<cr>  (Dir LED off).",
    "8>  /B  0<cr>  (LED on).",
    "9>  B  0<cr>  (LED off).",
    "10>  A  0<cr>  (zero the position).",
    "11>  P  30<cr>  (step to position 30).",
    "12>  ?  P<cr>  (answers P=00000030  in Receive window).",
};

// Used for "890" alone: the test runs steps 5 to 11 to position 70, and unlike the network texts
// the expected answer has no R00 prefix.
constexpr const char *stepper890Tips[] = {
    "SETTINGS:",
    "1>  Configure board per image.",
    "2>  Use Auto CR  (default).",
    "3>  Use Auto Baud when asked  (sends 2 CR to adapt baud rate).",
    "4>  If the Board is reset, run Auto Baud or send two CR to resynchronize the Baud Rate.",
    testHeading,
    "(Enter the following Commands.)",
    "5>  +<cr>  (Dir LED on).",
    "6>  -<cr>  (Dir LED off).",
    "7>  /B  0<cr>  (LED on).",
    "8>  B  0<cr>  (LED off).",
    "9>  A  0<cr>  (zero the position).",
    "10>  P  70<cr>  (step to position 70).",
    "11>  ?  P<cr>  (answers P=00000070  in Receive window).",
};

// Pairs a catalogue tag with its tips title and the paragraphs to join; boardTips compares tags
// exactly and takes the first matching entry, and each tag appears once.
struct BoardTipsEntry
{
    const char *tag;
    const char *title; // not the menu caption: several differ from it
    // A span over one of the static arrays above, so entries own nothing and several tags can
    // share one array: "370/140" and "380/140" both use lcdNetworkTips, "370" and "380" both use
    // lcdTips.
    Paragraphs paragraphs;
};

// One entry per catalogue tag except "Custom", whose text depends on the picture.
constexpr BoardTipsEntry boardEntries[] = {
    {"370/140", "VQB021 with VQ140 and VQ370", lcdNetworkTips},
    {"380/140", "VQB021 with VQ140 and VQ380", lcdNetworkTips},
    {"370", "VQB021 with VQ370", lcdTips},
    {"380", "VQB021 with VQ380", lcdTips},
    {"140", "VQB140 with VQ140", networkTips},
    {"260/140", "VQB260 with VQ140", ledNetworkTips},
    {"260", "VQB260 with VQ260", ledTips},
    {"610/140", "VQB610 with VQ140", stepper610Tips},
    {"630/140", "VQB630 with VQ140", stepper630Tips},
    {"640/140", "VQB640 with VQ140", stepper640Tips},
    {"870/140", "VQB870 with VQ140", stepper870NetworkTips},
    {"870", "VQB870 with VQ870", stepper870Tips},
    {"890/140", "VQB890 with VQ140", stepper890NetworkTips},
    {"890", "VQB890 with VQ890", stepper890Tips},
};

// Checked before the table lookup, and also compared with picturedTag to tell a shown Custom
// picture from a real board's picture.
constexpr const char *customTag = "Custom";
// The Custom title differs from its menu caption, which is just "Custom".
constexpr const char *customTitle = "Custom Board";
// Only meaningful while a board picture is shown: the warning refers to that
// board, the hint leads back to its tips.
constexpr const char *customPictureWarning = "Warning: custom Com settings may no longer match the board.  ";
// Both paragraphs appear in every Custom text; only the warning before them and the hint after
// them depend on a picture being shown. The trailing double blanks stay, and appendParagraph adds
// the line ends after them.
constexpr const char *customParagraphs[] = {
    "Use this option if you have reconfigured a standard Quellith Board, or for a custom serial application.  ",
    "Every time you select a new board or change settings, the Com port will be closed and will re-open on the "
    "next write-operation with the new settings.",
};
// Added last, after the two customParagraphs, and only with a board picture shown.
constexpr const char *customReturnHint =
    "To RETURN to Tips for the displayed board, Click on the Help tab; or else reselect the board to restore its "
    "default Com values.";

// Title for every tag that is neither Custom nor in boardEntries, the empty tag included.
constexpr const char *generalTitle = "Vantor Utility";
constexpr const char *generalParagraphs[] = {
    "No Board is selected.",
    "Setup tips for each board will be displayed here.",
    "A prompt for <cr> means use the Enter key.  The typed data will be sent out the Com Port, terminated with "
    "ASCII 13 if AutoCR is on.  A <ctrl-x> prompt means hold the control key and press the designated key.  A "
    "control code will be sent out the Com port.",
};

// Paragraphs are separated by an empty line and the text ends with one; the
// test heading stays attached to the instructions line below it.
void appendParagraph(QString &text, const char *paragraph, const QString &lineEnd)
{
    // Each paragraph gets one line end, and a second one for the empty line unless it is the test
    // heading. Example with lineEnd "\n": "SETTINGS:" becomes "SETTINGS:\n\n", "TEST:" becomes
    // "TEST:\n".
    text += QLatin1String(paragraph);
    text += lineEnd;
    // qstrcmp compares the characters, so any paragraph reading "TEST:" counts as the heading, not
    // only the testHeading pointer itself.
    if (qstrcmp(paragraph, testHeading) != 0)
        text += lineEnd;
}

// Joins a board's paragraphs in table order; an empty span gives an empty string.
QString boardText(Paragraphs paragraphs, const QString &lineEnd)
{
    QString text;
    for (const char *paragraph : paragraphs)
        appendParagraph(text, paragraph, lineEnd);
    return text;
}

// Builds the Custom text: four paragraphs (warning, the two customParagraphs, hint) when a board
// picture is shown, otherwise the two middle ones alone, each ending with an empty line.
QString customText(bool pictureShown, const QString &lineEnd)
{
    QString text;
    if (pictureShown)
        appendParagraph(text, customPictureWarning, lineEnd);
    for (const char *paragraph : customParagraphs)
        appendParagraph(text, paragraph, lineEnd);
    if (pictureShown)
        appendParagraph(text, customReturnHint, lineEnd);
    return text;
}

// Unlike the board texts, it opens with a line end and has none after its last paragraph.
QString generalText(const QString &lineEnd)
{
    // The paragraphs are collected first so that join places the empty lines only between them:
    // with lineEnd L and three paragraphs the result is L p1 L L p2 L L p3, with no line end after
    // the last one.
    QStringList paragraphs;
    for (const char *paragraph : generalParagraphs)
        paragraphs += QLatin1String(paragraph);
    return lineEnd + paragraphs.join(lineEnd + lineEnd);
}

} // namespace

// Custom is tested first, then the table, then the general text; picturedTag only matters for
// Custom, and lineEnd is passed through unchanged to every text builder.
BoardTips boardTips(const QString &tag, const QString &picturedTag, const QString &lineEnd)
{
    if (tag == QLatin1String(customTag)) {
        // An empty picturedTag or a Custom one counts as no picture. Example: tag "Custom" with
        // picturedTag "870" gets both the warning and the return hint, with picturedTag "Custom"
        // it gets neither.
        const bool pictureShown = !picturedTag.isEmpty() && picturedTag != QLatin1String(customTag);
        return {QLatin1String(customTitle), customText(pictureShown, lineEnd)};
    }
    for (const BoardTipsEntry &entry : boardEntries) {
        // The comparison is exact and case-sensitive, so a tag that differs only in case reaches
        // the general text.
        if (tag == QLatin1String(entry.tag))
            return {QLatin1String(entry.title), boardText(entry.paragraphs, lineEnd)};
    }
    // Reached for any unknown tag, including the empty tag of a state with no board selected.
    return {QLatin1String(generalTitle), generalText(lineEnd)};
}
