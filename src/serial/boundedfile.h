#pragma once

#include <QByteArray>
#include <QString>

// A file read whole, within bounds: only a regular file (a FIFO would block
// in open(), a device such as /dev/zero never ends) and only up to a size.
// Nothing beyond one byte past the cap is read, whatever size the file
// claims, and a file that grows past the cap while it is read is refused.
struct BoundedFile
{
    // Scripts, in the window and in a run without one. Only against runaway
    // files (a log that grew for weeks): real scripts are far smaller.
    static constexpr qint64 MaxScriptSize = 128 * 1024 * 1024;

    enum class Failure { None, System, Folder, NotRegular, TooLarge };

    QByteArray bytes;             // empty unless ok()
    Failure failure = Failure::None;
    QString systemError;          // the system's reason, for Failure::System

    bool ok() const { return failure == Failure::None; }

    static BoundedFile read(const QString &path, qint64 maxBytes);
};
