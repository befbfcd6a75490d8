// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A symbolic link with a fixed name that leads to the simulator's slave
// device (whose /dev/pts number changes from run to run), so that a
// terminal program can be configured once. The link is removed again when
// this object goes, unless someone has meanwhile pointed it elsewhere.
class SlaveLink
{
public:
    SlaveLink(QString linkPath, QString target);
    ~SlaveLink();
    SlaveLink(const SlaveLink &) = delete;
    SlaveLink &operator=(const SlaveLink &) = delete;

    // Creates the link, replacing an existing symbolic link. Refuses (false,
    // *error set) to replace anything else: a regular file or folder at that
    // path is someone's data.
    bool create(QString *error);

private:
    QString m_linkPath;
    QString m_target;
    bool m_created = false;
};
