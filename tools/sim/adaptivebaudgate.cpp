// SPDX-License-Identifier: GPL-3.0-or-later
#include "adaptivebaudgate.h"

QByteArray AdaptiveBaudGate::pass(QByteArrayView bytes, qsizetype *ignored)
{
    *ignored = 0;
    qsizetype i = 0;
    // The loop stops as soon as the gate locks, so i ends just past the second CR. CRs are
    // consumed but not counted in *ignored: "x\r\rAB" gives *ignored 1 and returns "AB". Once
    // locked, everything passes.
    for (; !m_locked && i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (++m_carriageReturns == 2)
                m_locked = true;
        } else {
            m_carriageReturns = 0;
            ++*ignored;
        }
    }
    return bytes.sliced(i).toByteArray();
}
