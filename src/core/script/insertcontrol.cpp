// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/script/insertcontrol.h"

namespace {

const QLatin1String CrLf("\r\n");

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

// "--" and the caption's first eight characters, in lower case, without
// trailing blanks: "<Notes>   .. not transmitted. " gives "--<notes>".
QString keyword(const QString &caption)
{
    QString word = caption.left(8).toLower();
    while (word.endsWith(QLatin1Char(' ')))
        word.chop(1);
    return QStringLiteral("--") + word;
}

bool crLfAt(const QString &text, qsizetype pos)
{
    return pos >= 0 && pos + 1 < text.size() && text.at(pos) == QLatin1Char('\r') && text.at(pos + 1) == QLatin1Char('\n');
}

} // namespace

QString setupBlock(const SetupValues &v)
{
    const QString lines[] = {
        QStringLiteral("--<notes>==================="),
        QStringLiteral("--<notes>...the following <setup> fields redefine Custom Board settings."),
        QStringLiteral("--<setup><com>") + v.port,
        QStringLiteral("--<setup><baud>") + v.baud,
        QStringLiteral("--<setup><par>") + v.parity,
        QStringLiteral("--<setup><dbit>") + v.dataBits,
        QStringLiteral("--<setup><sbit>") + v.stopBits,
        QStringLiteral("--<setup><cts>") + yesNo(v.cts != 0),
        QStringLiteral("--<setup><dtr>") + yesNo(v.dtr != 0),
        QStringLiteral("--<notes>...the following <setup> fields are system settings."),
        QStringLiteral("--<setup><Rbuf>") + v.rcvBuffer,
        QStringLiteral("--<setup><Tbuf>") + v.xmtBuffer,
        QStringLiteral("--<setup><rcvNull>") + yesNo(v.rcvNull != 0),
        QStringLiteral("--<setup><reset>...reset Com port with new Custom Board settings."),
        QStringLiteral("--<notes>...the remaining <setup> fields do not require Com reset."),
        QStringLiteral("--<setup><delay>") + v.delay,
        QStringLiteral("--<setup><autoCR>") + yesNo(v.autoCR),
        QStringLiteral("--<setup><addr>") + v.address,
        QStringLiteral("--<notes>==================="),
    };
    QString block;
    for (const QString &line : lines)
        block += line + CrLf;
    return block;
}

ControlText programControlText(int index, const QString &caption, const QString &boardTag, const SetupValues &setup)
{
    const QString word = keyword(caption);
    // lead (the keyword and any labels) comes before the caret; sample is
    // the part left selected for typing to replace.
    const auto control = [](const QString &lead, const QString &sample) {
        return ControlText{lead + sample, lead.size(), sample.size()};
    };
    switch (index) {
    case 2: case 11: case 12: case 16:
        return control(word, QString());
    case 3:
        return control(word, QStringLiteral(" Continue?"));
    case 4:
        return control(word, QStringLiteral("<prompt/response>"));
    case 6:
        return control(word + QStringLiteral("<YY><NN>"), QStringLiteral(" Did you see results?"));
    case 7:
    case 9:
        return control(word + QStringLiteral("<Loc>"), QStringLiteral(" ...insert target"));
    case 8:
        return control(word + QStringLiteral("<Loc><0>"), QStringLiteral(" ...insert target and count"));
    case 14:
        // The board in force is a value to keep, not a sample.
        return control(word + (boardTag.isEmpty() ? QStringLiteral("None") : boardTag), QString());
    case 15:
        // The block ends with its own line end and placement always has
        // another one after it, so the caret lands on an empty line below.
        return control(setupBlock(setup), QString());
    // The reply lines' keywords are longer than a caption's first eight
    // characters.
    case 18:
        return control(QStringLiteral("--<wait>"), QStringLiteral("<P=><5>"));
    case 19:
        return control(QStringLiteral("--<ifreply>"), QStringLiteral("<ERR><Loc>"));
    case 20:
        return control(QStringLiteral("--<ontimeout>"), QStringLiteral("<Loc>"));
    case 21:
        return control(QStringLiteral("--<sendreply>"), QStringLiteral("W01<REPLY>"));
    case 22:
        return control(QStringLiteral("--<showreply>"), QStringLiteral(" Reply: <REPLY>"));
    case 24:
        // DTR held off for a tenth of a second: the line delay comes before
        // each line change, and is put back to none after.
        return control(QStringLiteral("--<notes>...control lines: <dtrLine>ON or OFF, <rts>ON or OFF, <break>ms. "
                                      "A reset pulse:")
                           + CrLf + QStringLiteral("--<setup><dtrLine>OFF") + CrLf + QStringLiteral("--<delay>1")
                           + CrLf + QStringLiteral("--<setup><dtrLine>ON") + CrLf + QStringLiteral("--<delay>0"),
                       QString());
    default:
        return {}; // the heading and the separators insert nothing
    }
}

Insertion placeControl(const QString &script, qsizetype s, qsizetype l, const ControlText &control)
{
    QString text = control.text;
    qsizetype caret = control.caret;
    const qsizetype n = script.size();
    if ((s >= 2 && !crLfAt(script, s - 2)) || s == 1) {
        text = CrLf + text;
        caret += 2;
    }
    if (n - s < 2 || !crLfAt(script, s + l))
        text += CrLf;
    return {text, s + caret, control.sampleLength};
}
