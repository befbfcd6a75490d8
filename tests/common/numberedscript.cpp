// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/numberedscript.h"

QByteArray numberedScript(int count)
{
    QByteArray script;
    for (int i = 0; i < count; ++i)
        script += "line " + QByteArray::number(i).rightJustified(5, '0') + " abcdefghi\r\n";
    return script;
}

QByteArray scriptOnWire(const QByteArray &script)
{
    QByteArray wire = script;
    return wire.replace("\r\n", "\r");
}
