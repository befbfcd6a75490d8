// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "manualblock.h"

#include <QList>
#include <QString>
#include <QStringList>

// Writes the manual as an A4 PDF: the pages of a ManualDocument with the
// chapter in force at the top of each page and the page number at the
// bottom (neither on the title page). The file appears only when it was
// written completely; a failed run leaves an existing file as it was.
class ManualPdfWriter
{
public:
    // False with errorString() set when the file cannot be written.
    bool write(const QList<ManualBlock> &blocks, const QString &path);

    QString errorString() const { return m_error; }
    // Layout problems met on the way ("line N: ..."), in input order.
    QStringList warnings() const { return m_warnings; }

private:
    QString m_error;
    QStringList m_warnings;
};
