// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

// A file read whole, within bounds: only a regular file (a FIFO would block
// in open(), a device such as /dev/zero never ends) and only up to a size.
// Nothing beyond one byte past the cap is read, whatever size the file
// claims, and a file that grows past the cap while it is read is refused.
class BoundedFile
{
public:
    // Scripts, in the window and in a run without one. Only against runaway
    // files (a log that grew for weeks): real scripts are far smaller.
    static constexpr qint64 MaxScriptSize = 128 * 1024 * 1024;

    enum class Error { None, System, Folder, NotRegular, TooLarge };

    // Reads the file at path, at most maxBytes of it. False when it cannot:
    // error() says how, errorString() why, and there is no data.
    [[nodiscard]] bool read(const QString &path, qint64 maxBytes);

    // What the last read() that worked read; empty after a failed one.
    const QByteArray &data() const { return m_data; }
    // The same, handed over: none is left here.
    QByteArray takeData() { return std::exchange(m_data, QByteArray()); }

    // How the last read() failed; None after one that worked.
    Error error() const { return m_error; }
    // Why, in a sentence for the user (for Error::System the system's own
    // words); empty after a read that worked.
    QString errorString() const { return m_errorString; }

private:
    bool fail(Error error, int systemError = 0);

    QByteArray m_data;
    Error m_error = Error::None;
    QString m_errorString;
    qint64 m_maxBytes = 0;
};
