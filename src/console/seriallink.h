#pragma once

#include <QObject>

// The program's one serial port.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    // Buffer sizes of a port in its initial state, before any settings apply.
    static constexpr int DefaultInBufferSize = 1024;
    static constexpr int DefaultOutBufferSize = 512;

    explicit SerialLink(QObject *parent = nullptr);
};
