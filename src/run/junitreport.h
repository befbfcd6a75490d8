// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QIODevice;

// A run's results in the JUnit XML form that build servers read: one test
// suite, a test case for each script, with its time, its failure or why it
// was skipped, and what it printed.
class JUnitReport
{
public:
    struct Case
    {
        QString name;       // the script, as named on the command line
        double seconds = 0;
        enum class Result { Passed, Failed, Skipped };
        Result result = Result::Passed;
        QString message;    // why it failed or was skipped
        QString transcript; // what it printed
    };

    JUnitReport(const QString &suite, const QString &className);

    void add(const Case &c) { m_cases.append(c); }
    const QList<Case> &cases() const { return m_cases; }

    // The report as a document; false when the device refused it.
    bool write(QIODevice &device) const;

    // text with the characters XML cannot hold (control codes other than
    // tab, line feed and carriage return) written as "<n>", as the receive
    // window shows them.
    static QString xmlSafe(const QString &text);

private:
    QString m_suite;
    QString m_className;
    QDateTime m_started;
    QList<Case> m_cases;
};
