// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/boundedfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool BoundedFile::fail(Error error, int systemError)
{
    m_data.clear();
    m_error = error;
    switch (error) {
    case Error::None:
        break;
    case Error::System:
        m_errorString = QString::fromLocal8Bit(std::strerror(systemError));
        break;
    case Error::Folder:
        m_errorString = QStringLiteral("It is a folder, not a file.");
        break;
    case Error::NotRegular:
        m_errorString = QStringLiteral("It is not a regular file.");
        break;
    case Error::TooLarge:
        m_errorString = m_maxBytes >= 1024 * 1024
                            ? QStringLiteral("It is larger than %1 MB.").arg(m_maxBytes / (1024 * 1024))
                            : QStringLiteral("It is larger than %1 bytes.").arg(m_maxBytes);
        break;
    }
    return false;
}

bool BoundedFile::read(const QString &path, qint64 maxBytes)
{
    m_data.clear();
    m_error = Error::None;
    m_errorString.clear();
    m_maxBytes = maxBytes;
    // Non-blocking, so that opening a FIFO with no writer returns at once;
    // it is then refused as not a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(Error::System, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? Error::Folder : Error::NotRegular);
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return fail(Error::TooLarge);
    }
    // Straight into one buffer of the size the file claims, one byte more
    // to see it grow, and never beyond one byte past the cap.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > maxBytes)
                break;
            bytes.resize(qsizetype(qMin<qint64>(qint64(have) * 2, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return fail(Error::System, error);
        }
        if (n == 0)
            break;
        have += n;
    }
    ::close(fd);
    if (have > maxBytes)
        return fail(Error::TooLarge);
    bytes.truncate(have);
    m_data = std::move(bytes);
    return true;
}
