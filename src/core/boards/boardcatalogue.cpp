// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/boards/boardcatalogue.h"

namespace {

// One catalogue row as constant data; buildBoardCatalogue copies each field over the defaults
// already in the row whose index is row. cts and dtr use BoardEntry's handshake codes: -1 on, 0
// off, any other value greyed for the user's choice.
struct FixedRow
{
    int row;
    const char *caption;
    const char *tag;
    const char *baud;
    qint16 cts;
    qint16 dtr;
    const char *dataBits; // nullptr keeps the default "8"
    const char *address;
    qint16 imageHeight;
    qint16 imageWidth;
    const char *tabName;
};

// Rows 2 to 19 that are not separators. Port "1", parity "None" and one stop
// bit come from the defaults every row gets first.
constexpr FixedRow fixedRows[] = {
    {2, "VQB021 with VQ370", "370", "9600", -1, 0, nullptr, "None", 171, 477, "LCD"},
    {3, "VQB021 with VQ370 and VQ140", "370/140", "2400", 0, 0, nullptr, "00", 171, 477, "LCD"},
    {4, "VQB021 with VQ380", "380", "9600", -1, 0, nullptr, "None", 171, 477, "LCD"},
    {5, "VQB021 with VQ380 and VQ140", "380/140", "2400", 0, 0, nullptr, "00", 171, 477, "LCD"},
    {7, "VQB260 with VQ260", "260", "9600", 0, 0, nullptr, "None", 141, 495, "LED"},
    {8, "VQB260 with VQ260 and VQ140", "260/140", "2400A", 0, 0, nullptr, "00", 141, 495, "LED"},
    {10, "VQB140 with VQ140", "140", "9600A", 0, 0, "8+", "00", 265, 436, "Misc"},
    {12, "VQB610 with VQ610 and VQ140", "610/140", "9600", 0, 0, nullptr, "00", 265, 419, "Stp2"},
    {13, "VQB610 with VQ630 and VQ140", "630/140", "9600", 0, 0, nullptr, "00", 265, 419, "Stp2"},
    {14, "VQB610 with VQ640 and VQ140", "640/140", "9600", 0, 0, nullptr, "00", 265, 419, "Stp2"},
    {16, "VQB890 with VQ870", "870", "9600A", 1, 0, nullptr, "None", 265, 419, "Step"},
    {17, "VQB890 with VQ870 and VQ140", "870/140", "2400", 0, 0, nullptr, "00", 265, 419, "Step"},
    {18, "VQB890 with VQ890", "890", "9600A", -1, 1, nullptr, "None", 265, 419, "Step"},
    {19, "VQB890 with VQ890 and VQ140", "890/140", "2400", 0, 0, nullptr, "00", 265, 419, "Step"},
};

// Rows whose caption becomes "-". With the fourteen fixedRows and row 0 they cover rows 0 to 19
// exactly once, with no index in two lists.
constexpr int separatorRows[] = {1, 6, 9, 11, 15};

} // namespace

BoardCatalogue buildBoardCatalogue()
{
    BoardCatalogue rows;

    // Defaults go in first and only for rows 1 to 19: row 0 is left out so Custom keeps its port,
    // parity and stop bits empty, and rows 20 to 25 stay entirely empty. Separator rows receive
    // the defaults as well, though nothing reads them.
    for (int i = 1; i <= CatalogueLastBoardIndex; ++i) {
        BoardEntry &e = rows[i];
        e.ComPort = QStringLiteral("1");
        e.Baud = QStringLiteral("9600");
        e.Parity = QStringLiteral("None");
        e.DataBits = QStringLiteral("8");
        e.StopCount = QStringLiteral("1");
        e.Address = QStringLiteral("None");
    }

    // "Custom" leaves port, parity and stop bits empty: they match no list item,
    // so choosing it keeps the user's current choices until a script sets them.
    BoardEntry &custom = rows[0];
    custom.Caption = QStringLiteral("Custom");
    custom.Tag = QStringLiteral("Custom");
    custom.Baud = QStringLiteral("9600");
    custom.DataBits = QStringLiteral("8+");
    custom.Address = QStringLiteral("None");
    custom.ImageHeight = 265;
    custom.ImageWidth = 436;
    custom.TabName = QStringLiteral("Misc");

    // No separator index appears in fixedRows, so the fixed rows below never overwrite a "-"
    // caption.
    for (int row : separatorRows)
        rows[row].Caption = QStringLiteral("-");

    for (const FixedRow &f : fixedRows) {
        BoardEntry &e = rows[f.row];
        e.Caption = QString::fromLatin1(f.caption);
        e.Tag = QString::fromLatin1(f.tag);
        e.Baud = QString::fromLatin1(f.baud);
        // Example: row 18 has cts -1 and dtr 1, so CTS is on and DTR is greyed; row 16 has cts 1,
        // so its CTS is greyed.
        e.CtsMode = f.cts;
        e.DtrMode = f.dtr;
        // A null dataBits keeps the default "8"; row 10 is the only fixed row that sets "8+",
        // which lets the user change the format.
        if (f.dataBits)
            e.DataBits = QString::fromLatin1(f.dataBits);
        // The address is always written from the row, so every fixed row replaces the default
        // "None", either with "None" again or with "00".
        e.Address = QString::fromLatin1(f.address);
        e.ImageHeight = f.imageHeight;
        e.ImageWidth = f.imageWidth;
        e.TabName = QString::fromLatin1(f.tabName);
    }
    return rows;
}
