// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chipmodel.h"

#include <memory>

// The VQ140 network chip in the mode its evaluation board ships with: ASCII
// messages, each "W", a two-digit address, data, and a carriage return.
// A message for its own address goes to the device chip behind it (or, with
// no device, just flashes the address and data LEDs), byte by byte as it
// arrives, because control keys such as Ctrl+S are sent without a carriage
// return and must act at once. Any other message is invalid here and echoed
// back unchanged ("Echo Invalid messages"). Empty messages (a lone CR or
// LF between messages) are ignored.
// Answers a device gives through the parallel port leave as
// "R" + address + " " + answer; a device answering on its own serial line
// is not heard, because on these boards that line is not wired to the host.
class NetworkChip : public ChipModel
{
public:
    // address: two digits; device may be null (the VQB140 board alone).
    NetworkChip(QByteArray address, std::unique_ptr<ChipModel> device);
    ~NetworkChip() override;

    void receive(QByteArrayView bytes) override;

private:
    enum class State { Idle, Address, Accepted, Echoing };

    void deviceAnswer(Route route, const QByteArray &bytes);
    void endAcceptedMessage();

    QByteArray m_address;
    std::unique_ptr<ChipModel> m_device;
    State m_state = State::Idle;
    QByteArray m_header; // "W" and the address digits seen so far
    QByteArray m_data; // data of an accepted message when no device is fitted (shown when it ends)
};
