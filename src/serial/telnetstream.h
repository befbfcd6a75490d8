// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <array>
#include <bitset>
#include <optional>

// The telnet side of an RFC 2217 connection, without the socket: takes the
// commands out of what the server sends, answers its option negotiation,
// and keeps what it reports about the serial port. RemotePort runs it.
class TelnetStream
{
public:
    // COM-PORT-OPTION (RFC 2217) command codes as the client sends them; the
    // server answers a SET command with its code plus ServerOffset.
    enum Code : quint8 {
        SetBaudRate = 1,
        SetDataSize = 2,
        SetParity = 3,
        SetStopSize = 4,
        SetControl = 5,
        NotifyLineState = 6,
        NotifyModemState = 7,
        SetLineStateMask = 10,
        SetModemStateMask = 11,
        PurgeData = 12,
        ServerOffset = 100,
    };
    enum class Agreement { Asked, Agreed, Refused };
    // PURGE-DATA values: the server's buffers for data from the line, for
    // data to the line, or both.
    enum Purge : quint8 { PurgeReceived = 1, PurgeTransmit = 2, PurgeBoth = 3 };
    // SET-STOPSIZE values.
    enum StopSize : quint8 { StopOne = 1, StopTwo = 2, StopOneAndHalf = 3 };
    // SET-CONTROL values for flow control: none, or RTS/CTS.
    enum Control : quint8 {
        NoFlowControl = 1,
        HardwareFlowControl = 3,
        BreakOn = 5,
        BreakOff = 6,
        DtrOn = 8,
        DtrOff = 9,
        RtsOn = 11,
        RtsOff = 12,
    };
    // SET-BAUDRATE carries the rate in this many bytes, most significant
    // first; a rate of 0 asks for the current one.
    static constexpr int RateBytes = 4;

    // Forgets the last connection and returns this side's offers, to send
    // first: serial port control, an 8-bit stream both ways, no go-aheads.
    QByteArray start();
    // Takes apart a received chunk and returns its line data; answers to
    // the server's negotiation are appended to *replies. The state carries
    // over, so a command split across chunks is still whole.
    QByteArray decode(const QByteArray &chunk, QByteArray *replies);

    // Whether the server agreed to serial port control.
    Agreement comPort() const;
    // The server's last answer to a SET command (SetBaudRate to SetControl;
    // for SetControl, only an answer about flow control).
    std::optional<quint32> answer(Code code) const { return m_answers.at(code); }
    void forgetAnswer(Code code) { m_answers.at(code).reset(); }
    // The last states reported (NOTIFY-MODEMSTATE, NOTIFY-LINESTATE); 0 before.
    quint8 modemState() const { return m_modemState; }
    quint8 lineState() const { return m_lineState; }

    // A COM-PORT-OPTION command with its value, escaped, ready to send.
    static QByteArray comPortCommand(Code code, const QByteArray &value);
    // Data with every 0xFF doubled, as it goes out.
    static QByteArray escape(const QByteArray &data);

private:
    enum class Parse { Data, Command, Option, Sub, SubCommand };
    enum Negotiation : quint8 { No, Asked, Yes };

    void command(quint8 byte);
    void negotiate(quint8 verb, quint8 option, QByteArray *replies);
    void subnegotiation(const QByteArray &sub);

    Parse m_parse = Parse::Data;
    quint8 m_verb = 0;
    QByteArray m_sub;
    // Both sides of each option, and the options refused once already (not
    // answered again).
    std::array<Negotiation, 256> m_ours{};
    std::array<Negotiation, 256> m_theirs{};
    std::bitset<256> m_refusedOurs;
    std::bitset<256> m_refusedTheirs;
    std::array<std::optional<quint32>, SetControl + 1> m_answers;
    quint8 m_modemState = 0;
    quint8 m_lineState = 0;
};
