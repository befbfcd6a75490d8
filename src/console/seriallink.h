#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

// The program's one serial port: opened with the settings of the moment,
// read and written in whole blocks, closed cleanly when the device vanishes.
//
// Port numbers are those the user sees ("1" to "4"). COM n resolves when the
// port opens: the environment variable VANTOR_COMn if set, otherwise the n-th
// serial device present, USB and ACM adapters first.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    // Buffer sizes of a port in its initial state, before any settings apply.
    static constexpr int DefaultInBufferSize = 1024;
    static constexpr int DefaultOutBufferSize = 512;

    struct Settings
    {
        int portNumber = 1;
        QString settings;  // "9600,N,8,1": baud, parity letter, data bits, stop bits
        bool rtsCts = false;
        int inBufferSize = DefaultInBufferSize;   // 0: incoming bytes are dropped
        int outBufferSize = DefaultOutBufferSize;
        bool keepNulls = false;                   // false: received NUL bytes are dropped
    };

    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    // The device a port number reaches now; empty when none.
    static QString resolveDevice(int portNumber);

    // Opens the port; returns PortOpened (0) or one of PortErrorCode.
    // errorDetail() then describes the failure and device() names the device.
    int open(const Settings &settings);
    void close();
    bool isOpen() const;

    QString device() const { return m_device; }
    // The settings of the last open.
    const Settings &settings() const { return m_settings; }
    QString errorDetail() const { return m_errorDetail; }
    int inBufferSize() const { return m_settings.inBufferSize; }
    int outBufferSize() const { return m_settings.outBufferSize; }

    // Bytes received and not yet taken (NULs already dropped when so set).
    qint64 bytesWaiting() const;
    QByteArray takeAll();
    // Throws away everything waiting.
    void discardInput();

    // Hands a block to the port's output; false when the port is not open or
    // refused it (a vanished device then closes the port).
    bool write(const QByteArray &block);
    // Bytes handed over and not yet passed on to the device.
    qint64 pendingOutput() const;

signals:
    // At least one byte waits. Emitted again for later arrivals.
    void received();
    // Received bytes were lost because the receive buffer was full: the
    // device driver reports bytes it could not keep. (The port itself never
    // drops bytes: it reads no more than the buffer holds and leaves the
    // rest with the system until the console has read.)
    void overflowed();
    // The device went away while open; the port is closed now.
    void vanished();
    // A block was handed to the port (its size), for instruments and tests.
    void blockWritten(int bytes);

private:
    void onReadyRead();
    void onError();
    qint64 lostInputCount() const;
    bool inputLost();

    QSerialPort *m_port = nullptr;
    Settings m_settings;
    QString m_device;
    QString m_errorDetail;
    qint64 m_lostCount = -1;
};
