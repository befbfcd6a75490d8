#include "serial/boundedfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

BoundedFile failed(BoundedFile::Failure failure, int error = 0)
{
    BoundedFile f;
    f.failure = failure;
    if (failure == BoundedFile::Failure::System)
        f.systemError = QString::fromLocal8Bit(std::strerror(error));
    return f;
}

} // namespace

BoundedFile BoundedFile::read(const QString &path, qint64 maxBytes)
{
    // Non-blocking, so that opening a FIFO with no writer returns at once;
    // it is then refused as not a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(Failure::System, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(S_ISDIR(st.st_mode) ? Failure::Folder : Failure::NotRegular);
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return failed(Failure::TooLarge);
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
            return failed(Failure::System, error);
        }
        if (n == 0)
            break;
        have += n;
    }
    ::close(fd);
    if (have > maxBytes)
        return failed(Failure::TooLarge);
    bytes.truncate(have);
    BoundedFile f;
    f.bytes = std::move(bytes);
    return f;
}
