// SPDX-License-Identifier: GPL-3.0-or-later
#include "slavelink.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

SlaveLink::SlaveLink(QString linkPath, QString target)
    : m_linkPath(std::move(linkPath))
    , m_target(std::move(target))
{
}

SlaveLink::~SlaveLink()
{
    // The link is removed only if this object made it and it still leads to m_target, so a link
    // that someone repointed meanwhile is left alone.
    if (m_created && QFile::symLinkTarget(m_linkPath) == m_target)
        ::unlink(QFile::encodeName(m_linkPath).constData());
}

bool SlaveLink::create(QString *error)
{
    const QByteArray path = QFile::encodeName(m_linkPath);
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st {};
    // lstat examines the link itself, not what it leads to, so an existing link is found even when
    // its target is gone.
    if (::lstat(path.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = QStringLiteral("refusing to replace %1: it exists and is not a symbolic link").arg(m_linkPath);
            return false;
        }
        // Replace in one step (rename over it), so that the name never
        // leads nowhere for a program that is just opening it.
        const QByteArray temporary = path + ".vantor-sim-" + QByteArray::number(qint64(::getpid()));
        if (::symlink(target.constData(), temporary.constData()) != 0) {
            *error = QStringLiteral("cannot replace the link %1: %2").arg(m_linkPath, systemError());
            return false;
        }
        // rename swaps the new link over the old one in a single step; if it fails, the temporary
        // link is removed so that nothing is left behind.
        if (::rename(temporary.constData(), path.constData()) != 0) {
            *error = QStringLiteral("cannot replace the link %1: %2").arg(m_linkPath, systemError());
            ::unlink(temporary.constData());
            return false;
        }
    } else if (::symlink(target.constData(), path.constData()) != 0) {
        *error = QStringLiteral("cannot create the link %1: %2").arg(m_linkPath, systemError());
        return false;
    }
    // m_created is set only on success, so a failed create leaves the destructor nothing to
    // remove.
    m_created = true;
    return true;
}
