// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/junitreport.h"

#include <QIODevice>
#include <QSysInfo>
#include <QXmlStreamWriter>

namespace {

QString secondsText(double seconds)
{
    return QString::number(seconds, 'f', 3);
}

} // namespace

JUnitReport::JUnitReport(const QString &suite, const QString &className)
    : m_suite(suite)
    , m_className(className)
    , m_started(QDateTime::currentDateTimeUtc())
{
}

QString JUnitReport::xmlSafe(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        const bool allowed = u == u'\t' || u == u'\n' || u == u'\r' || (u >= 0x20 && u < 0xD800)
                             || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed) {
            safe += c;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A character beyond the first 65536 (an answer's emoji): kept whole.
            safe += c;
            safe += text[++i];
        } else if (c.isSurrogate()) {
            safe += QChar(QChar::ReplacementCharacter);
        } else {
            safe += QLatin1Char('<') + QString::number(u) + QLatin1Char('>');
        }
    }
    return safe;
}

bool JUnitReport::write(QIODevice &device) const
{
    qsizetype failures = 0;
    qsizetype skipped = 0;
    double total = 0;
    for (const Case &c : m_cases) {
        failures += c.result == Case::Result::Failed ? 1 : 0;
        skipped += c.result == Case::Result::Skipped ? 1 : 0;
        total += c.seconds;
    }
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // The totals stand on the suite and on the document: readers differ in
    // which they look at.
    const auto startWithTotals = [&](const QString &element) {
        xml.writeStartElement(element);
        xml.writeAttribute(QStringLiteral("name"), xmlSafe(m_suite));
        xml.writeAttribute(QStringLiteral("tests"), QString::number(m_cases.size()));
        xml.writeAttribute(QStringLiteral("failures"), QString::number(failures));
        xml.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("skipped"), QString::number(skipped));
        xml.writeAttribute(QStringLiteral("time"), secondsText(total));
    };
    startWithTotals(QStringLiteral("testsuites"));
    startWithTotals(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("timestamp"), m_started.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    xml.writeAttribute(QStringLiteral("hostname"), xmlSafe(QSysInfo::machineHostName()));
    for (const Case &c : m_cases) {
        xml.writeStartElement(QStringLiteral("testcase"));
        xml.writeAttribute(QStringLiteral("name"), xmlSafe(c.name));
        xml.writeAttribute(QStringLiteral("classname"), xmlSafe(m_className));
        xml.writeAttribute(QStringLiteral("time"), secondsText(c.seconds));
        if (c.result == Case::Result::Failed) {
            xml.writeStartElement(QStringLiteral("failure"));
            xml.writeAttribute(QStringLiteral("message"), xmlSafe(c.message));
            xml.writeCharacters(xmlSafe(c.message));
            xml.writeEndElement();
        } else if (c.result == Case::Result::Skipped) {
            xml.writeStartElement(QStringLiteral("skipped"));
            xml.writeAttribute(QStringLiteral("message"), xmlSafe(c.message));
            xml.writeEndElement();
        }
        if (!c.transcript.isEmpty())
            xml.writeTextElement(QStringLiteral("system-out"), xmlSafe(c.transcript));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError();
}
