// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>

#include <functional>
#include <initializer_list>

class QTcpSocket;

// Telnet (RFC 854) and COM-PORT-OPTION (RFC 2217) bytes, for tests.
namespace telnet {
constexpr int IAC = 255;
constexpr int SB = 250;
constexpr int SE = 240;
constexpr int WILL = 251;
constexpr int WONT = 252;
constexpr int DO = 253;
constexpr int DONT = 254;
constexpr int ComPort = 44;

QByteArray bytes(std::initializer_list<int> values);
// A COM-PORT-OPTION subnegotiation as it goes over the wire.
QByteArray comPort(int code, const QByteArray &value);
// A server's answer to a client's request when it takes every SET request
// (the rate to the control lines) as asked; nothing for the others.
QByteArray takenAsAsked(int code, const QByteArray &value);
} // namespace telnet

// A telnet server on 127.0.0.1 that a test plays, for what ser2net cannot be
// made to do: refuse a setting, stay silent, split its commands at every
// byte. It greets like ser2net, answers the rate question a client asks on
// connecting (rate 0: the current one) with 9600, and other COM-PORT-OPTION
// requests through answer(). One client at a time.
class TelnetPeer
{
public:
    TelnetPeer();

    // The reply to a request (the client's code and value); empty: none.
    std::function<QByteArray(int code, const QByteArray &value)> answer;
    QByteArray greeting;                // sent on connecting; ser2net's offers at first
    bool refuseComPort = false;         // DONT COM-PORT-OPTION to the client's WILL
    bool answerRateQuery = true;
    bool closeOnRequest = false;        // hang up at the first SET request
    bool hangUpAfterGreeting = false;

    quint16 port() const { return m_server.serverPort(); }
    // Sends one byte at a time, letting the client read each alone.
    void trickle(const QByteArray &data);
    // From now on reads nothing more: what the client sends stays with the
    // system, as with a server that only talks.
    void stopReading();
    qsizetype count(const QByteArray &sequence) const { return heard.count(sequence); }

    QTcpSocket *socket = nullptr;
    QByteArray heard;               // everything the client sent
    QList<int> requestCodes;        // the COM-PORT-OPTION requests, in order
    QMap<int, QByteArray> requests; // the last value of each, unescaped

private:
    void onRead();

    QTcpServer m_server;
    qsizetype m_scanned = 0;
};
