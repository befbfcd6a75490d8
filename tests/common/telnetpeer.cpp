// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/telnetpeer.h"

#include <QCoreApplication>
#include <QTcpSocket>

using namespace telnet;

QByteArray telnet::bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray telnet::comPort(int code, const QByteArray &value)
{
    QByteArray escaped = value;
    escaped.replace(bytes({IAC}), bytes({IAC, IAC}));
    return bytes({IAC, SB, ComPort, code}) + escaped + bytes({IAC, SE});
}

QByteArray telnet::takenAsAsked(int code, const QByteArray &value)
{
    return code <= 5 ? comPort(code + 100, value) : QByteArray();
}

TelnetPeer::TelnetPeer()
    : greeting(bytes({IAC, DO, ComPort, IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 3, IAC, DO, 3}))
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        socket = m_server.nextPendingConnection();
        // Each write its own segment, so that trickle() splits.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->write(greeting);
        if (hangUpAfterGreeting) {
            socket->disconnectFromHost();
            return;
        }
        QObject::connect(socket, &QTcpSocket::readyRead, [this] { onRead(); });
    });
}

void TelnetPeer::trickle(const QByteArray &data)
{
    for (char c : data) {
        socket->write(&c, 1);
        socket->flush();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}

void TelnetPeer::stopReading()
{
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    // The socket's own buffer full at one byte: it takes nothing more from
    // the system.
    socket->setReadBufferSize(1);
}

void TelnetPeer::onRead()
{
    heard += socket->readAll();
    if (refuseComPort && heard.contains(bytes({IAC, WILL, ComPort})) && !count(bytes({IAC, DONT, ComPort})))
        socket->write(bytes({IAC, DONT, ComPort}));
    // Complete requests, in order. (The values tests send hold no IAC SE,
    // so the first IAC SE ends a request.)
    for (;;) {
        const qsizetype start = heard.indexOf(bytes({IAC, SB, ComPort}), m_scanned);
        const qsizetype end = start < 0 ? -1 : heard.indexOf(bytes({IAC, SE}), start);
        if (end < 0)
            return;
        QByteArray body = heard.mid(start + 3, end - start - 3);
        body.replace(bytes({IAC, IAC}), bytes({IAC}));
        m_scanned = end + 2;
        if (body.isEmpty())
            continue;
        const int code = quint8(body.at(0));
        requestCodes.append(code);
        requests[code] = body.mid(1);
        if (code == 1 && body.mid(1) == QByteArray(4, 0)) {
            if (answerRateQuery)
                socket->write(comPort(101, QByteArray::fromHex("00002580")));
        } else if (closeOnRequest && code < 10) {
            socket->disconnectFromHost();
            return;
        } else if (answer) {
            socket->write(answer(code, body.mid(1)));
        }
    }
}
