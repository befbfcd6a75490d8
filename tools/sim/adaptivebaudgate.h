// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The front end of an adaptive-baud chip: until it has measured the host's
// rate it cannot read anything, and it learns the rate from two carriage
// returns in a row. Everything before that is lost. A byte other than CR
// between the two starts the count again, because the chip takes the rate
// from consecutive CR characters.
class AdaptiveBaudGate
{
public:
    bool locked() const { return m_locked; }

    // Returns the part of bytes that the chip can read; *ignored counts the
    // characters other than CR lost while the rate was still unknown.
    QByteArray pass(QByteArrayView bytes, qsizetype *ignored);

private:
    bool m_locked = false;
    int m_carriageReturns = 0;
};
