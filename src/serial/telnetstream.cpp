// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/telnetstream.h"

#include <utility>

namespace {

// Telnet (RFC 854) commands and the options this side knows.
constexpr quint8 SE = 240;
constexpr quint8 SB = 250;
constexpr quint8 WILL = 251;
constexpr quint8 WONT = 252;
constexpr quint8 DO = 253;
constexpr quint8 DONT = 254;
constexpr quint8 IAC = 255;
constexpr quint8 OptBinary = 0;
constexpr quint8 OptSuppressGoAhead = 3;
constexpr quint8 OptComPort = 44;

// A subnegotiation longer than this (a server's signature text at most) is
// cut: a server that never ends one must not fill the memory.
constexpr qsizetype MaxSubnegotiation = 512;

// What either side may perform: an 8-bit clean stream without go-aheads,
// and serial port control. Everything else (the server's echo among them)
// is refused.
bool known(quint8 option)
{
    return option == OptBinary || option == OptSuppressGoAhead || option == OptComPort;
}

QByteArray bytes(quint8 a, quint8 b, quint8 c)
{
    return QByteArray(1, char(a)) + char(b) + char(c);
}

} // namespace

QByteArray TelnetStream::start()
{
    *this = TelnetStream();
    m_ours[OptComPort] = m_ours[OptBinary] = m_theirs[OptBinary] = Asked;
    m_ours[OptSuppressGoAhead] = m_theirs[OptSuppressGoAhead] = Asked;
    return bytes(IAC, WILL, OptComPort) + bytes(IAC, WILL, OptBinary) + bytes(IAC, DO, OptBinary)
           + bytes(IAC, WILL, OptSuppressGoAhead) + bytes(IAC, DO, OptSuppressGoAhead);
}

TelnetStream::Agreement TelnetStream::comPort() const
{
    switch (m_ours[OptComPort]) {
    case Yes: return Agreement::Agreed;
    case Asked: return Agreement::Asked;
    default: return Agreement::Refused;
    }
}

QByteArray TelnetStream::escape(const QByteArray &data)
{
    QByteArray out = data;
    return out.replace(QByteArray(1, char(IAC)), QByteArray(2, char(IAC)));
}

QByteArray TelnetStream::comPortCommand(Code code, const QByteArray &value)
{
    return bytes(IAC, SB, OptComPort) + char(code) + escape(value) + char(IAC) + char(SE);
}

QByteArray TelnetStream::decode(const QByteArray &chunk, QByteArray *replies)
{
    QByteArray data;
    data.reserve(chunk.size());
    for (const char c : chunk) {
        const auto byte = quint8(c);
        switch (m_parse) {
        case Parse::Data:
            if (byte == IAC)
                m_parse = Parse::Command;
            else
                data.append(c);
            break;
        case Parse::Command:
            if (byte == IAC) {
                data.append(c); // an escaped 0xFF data byte
                m_parse = Parse::Data;
            } else {
                command(byte);
            }
            break;
        case Parse::Option:
            m_parse = Parse::Data;
            negotiate(m_verb, byte, replies);
            break;
        case Parse::Sub:
            if (byte == IAC)
                m_parse = Parse::SubCommand;
            else if (m_sub.size() < MaxSubnegotiation)
                m_sub.append(c);
            break;
        case Parse::SubCommand:
            if (byte == IAC) {
                if (m_sub.size() < MaxSubnegotiation)
                    m_sub.append(c);
                m_parse = Parse::Sub;
            } else if (byte == SE) {
                m_parse = Parse::Data;
                subnegotiation(std::exchange(m_sub, QByteArray()));
            } else {
                // Not allowed inside a subnegotiation: it ends unread, and
                // the byte is taken as the command it names.
                m_sub.clear();
                command(byte);
            }
            break;
        }
    }
    return data;
}

// The byte after an IAC (other than a second IAC).
void TelnetStream::command(quint8 byte)
{
    if (byte >= WILL) {
        m_verb = byte;
        m_parse = Parse::Option;
    } else if (byte == SB) {
        m_sub.clear();
        m_parse = Parse::Sub;
    } else {
        // NOP, go-ahead, data mark, break and the like carry nothing for
        // the line.
        m_parse = Parse::Data;
    }
}

// Each side of an option is No, Asked (we sent the request) or Yes. A
// request for the state an option is in already gets no answer, and an
// unknown option is refused once: the negotiation always comes to rest.
void TelnetStream::negotiate(quint8 verb, quint8 option, QByteArray *replies)
{
    const bool enable = verb == DO || verb == WILL;
    const bool ours = verb == DO || verb == DONT;
    Negotiation &state = ours ? m_ours[option] : m_theirs[option];
    const quint8 yes = ours ? WILL : DO;
    const quint8 no = ours ? WONT : DONT;
    if (enable && !known(option)) {
        std::bitset<256> &refused = ours ? m_refusedOurs : m_refusedTheirs;
        if (!refused.test(option))
            replies->append(bytes(IAC, no, option));
        refused.set(option);
    } else if (enable) {
        if (state == No)
            replies->append(bytes(IAC, yes, option));
        state = Yes;
    } else {
        if (state == Yes)
            replies->append(bytes(IAC, no, option)); // acknowledged once
        state = No;                                 // from Asked: our request was refused
    }
}

void TelnetStream::subnegotiation(const QByteArray &sub)
{
    if (sub.size() < 3 || quint8(sub.at(0)) != OptComPort)
        return;
    const int code = quint8(sub.at(1)) - ServerOffset;
    const QByteArray value = sub.mid(2);
    if (code >= SetBaudRate && code <= SetControl) {
        // The rate comes in four bytes, the rest in one.
        const qsizetype size = code == SetBaudRate ? 4 : 1;
        if (value.size() < size)
            return;
        quint32 v = 0;
        for (qsizetype i = 0; i < size; ++i)
            v = (v << 8) | quint8(value.at(i));
        // SET-CONTROL also answers for the lines and the break; only its
        // flow-control values (0 to 3) answer the setting asked for when the
        // port opens.
        if (code == SetControl && v > HardwareFlowControl)
            return;
        m_answers[code] = v;
    } else if (code == NotifyLineState) {
        m_lineState = quint8(value.at(0));
    } else if (code == NotifyModemState) {
        m_modemState = quint8(value.at(0));
    }
    // Everything else (the signature, flow control suspend and resume, the
    // answers to the masks) needs nothing from this side: TCP itself holds
    // back what the server cannot take.
}
