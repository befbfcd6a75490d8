// SPDX-License-Identifier: GPL-3.0-or-later
// vantor-manualpdf: renders the plain-text user manual (docs/Vantor.txt) as
// the PDF that the Help menu opens. Runs at build time, so it needs no
// display: without a platform named by the user it uses "offscreen".

#include "manualparser.h"
#include "manualpdfwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Exit statuses as the usage text states them: 1 also covers warnings under --strict, and 2 is
// kept for command lines the tool cannot interpret.
enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// Printed in full only when --help or -h is the sole argument; a bad command line gets the
// one-line reminder from usageError instead.
const char UsageText[] =
    "Usage: vantor-manualpdf [--strict] INPUT.txt OUTPUT.pdf\n"
    "\n"
    "Renders the plain-text manual INPUT.txt as the A4 PDF OUTPUT.pdf: title page\n"
    "with a table of contents, headings, bullet lists, example blocks in a\n"
    "monospaced font, and the chapter and page number on every other page.\n"
    "\n"
    "Markup of the text: the lines before the first heading form the title block;\n"
    "a chapter heading is underlined with \"=\", a section heading with \"-\";\n"
    "\"  - \" starts a bullet item and \"  1. \" a numbered one, continued by the lines\n"
    "indented below it; lines indented by four blanks after a blank line form an\n"
    "example block. A chapter named \"Contents\" is replaced by the generated table.\n"
    "\n"
    "Exit status: 0 when the PDF was written (warnings about the markup and the\n"
    "layout go to standard error), 1 when the input cannot be read or the output\n"
    "not written, or with --strict when there were warnings, 2 for a bad command\n"
    "line.\n";

void printError(const QString &message)
{
    // Every error and warning line carries the program name as a prefix and is converted to the
    // local 8-bit encoding before it reaches standard error.
    std::fputs(("vantor-manualpdf: " + message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

// Returns ExitUsage, so that main can return this call's result directly.
int usageError(const QString &message)
{
    printError(message);
    printError(QStringLiteral("usage: vantor-manualpdf [--strict] INPUT.txt OUTPUT.pdf (--help for more)"));
    return ExitUsage;
}

// The manual is ASCII by rule; UTF-8 is accepted, and bytes that are not
// UTF-8 are read as Latin-1 rather than dropped.
bool readText(const QString &path, QString *text, QString *error)
{
    // A folder gets its own message here, so the checks below deal only with ordinary files.
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("cannot read %1: it is a folder").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll hands back whatever it got, so a read that fails partway is caught only by checking
    // the error afterwards.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // One bad byte turns the whole file into Latin-1: a lone byte 0xE9 does not decode as UTF-8,
    // yields U+FFFD, and the file is read again, where that byte becomes "é".
    const QString utf8 = QString::fromUtf8(bytes);
    *text = utf8.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : utf8;
    // A file holding only blanks and line breaks counts as empty and is refused.
    if (text->trimmed().isEmpty()) {
        *error = QStringLiteral("%1 holds no text").arg(path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before the application exists: it picks its platform when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("vantor-manualpdf"));

    QStringList args = QGuiApplication::arguments().mid(1);
    // --help counts only on its own; next to other arguments it falls through to the
    // unknown-option check and exits with 2.
    if (args.size() == 1 && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        std::fputs(UsageText, stdout);
        return ExitOk;
    }
    // --strict: the check of the manual in the test suite.
    const bool strict = args.removeAll(QStringLiteral("--strict")) > 0;
    for (const QString &arg : std::as_const(args))
        if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
            return usageError(QStringLiteral("unknown option %1").arg(arg));
    // For example, "vantor-manualpdf a.txt" stops here with "expected two file names, got 1".
    if (args.size() != 2)
        return usageError(QStringLiteral("expected two file names, got %1").arg(args.size()));
    const QString input = args.at(0);
    const QString output = args.at(1);

    QString text;
    QString error;
    if (!readText(input, &text, &error)) {
        printError(error);
        return ExitFailed;
    }

    const ManualParser parser(text);
    ManualPdfWriter writer;
    const bool written = writer.write(parser.blocks(), output);
    // Parser warnings come first, then the writer's, so the messages follow the order in which the
    // stages ran.
    const QStringList warnings = parser.warnings() + writer.warnings();
    // Warnings are printed before the write result is checked, so they are also shown when writing
    // failed.
    for (const QString &warning : warnings)
        printError(QStringLiteral("warning: %1, %2").arg(input, warning));
    if (!written) {
        printError(writer.errorString());
        return ExitFailed;
    }
    // Under --strict the PDF has already been written when the status turns to 1.
    if (strict && !warnings.isEmpty()) {
        printError(QStringLiteral("%1 warning(s), which --strict makes an error").arg(warnings.size()));
        return ExitFailed;
    }
    return ExitOk;
}
