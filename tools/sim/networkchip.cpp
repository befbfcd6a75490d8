// SPDX-License-Identifier: GPL-3.0-or-later
#include "networkchip.h"

#include <utility>

namespace {
// Data of one message shown for the board without a device chip.
constexpr qsizetype MaxShownData = 80;
} // namespace

NetworkChip::NetworkChip(QByteArray address, std::unique_ptr<ChipModel> device)
    : ChipModel(QStringLiteral("VQ140"))
    , m_address(std::move(address))
    , m_device(std::move(device))
{
    if (m_device) {
        // The device's answers pass through deviceAnswer. Its notes are passed on unchanged, since
        // the device already tags them. The lambdas capture this, and m_device is owned here, so
        // the device never outlives this chip.
        m_device->setOutlets([this](Route route, const QByteArray &bytes) { deviceAnswer(route, bytes); },
                             [this](const QString &line) { passNote(line); });
    }
}

NetworkChip::~NetworkChip() = default;

void NetworkChip::receive(QByteArrayView bytes)
{
    // Echoes and device bytes are gathered per call so that a long burst
    // costs a few writes, not one per byte. The echo gathered so far goes out
    // before the device acts, so answers leave in the order they are due.
    QByteArray echo;
    QByteArray run;
    // flush sends the echo before the device bytes, so answers leave in arrival order.
    const auto flush = [&] {
        if (!echo.isEmpty())
            answer(Route::Serial, std::exchange(echo, {}));
        if (!run.isEmpty())
            m_device->receive(std::exchange(run, {}));
    };

    for (char c : bytes) {
        switch (m_state) {
        case State::Idle:
            // A CR or LF between messages is skipped, so empty messages produce nothing.
            if (c == '\r' || c == '\n')
                break;
            if (c == 'W') {
                m_header = "W";
                m_state = State::Address;
            } else {
                echo += c;
                m_state = State::Echoing;
            }
            break;
        case State::Address:
            m_header += c;
            // A non-digit ends the address: the header so far, including that character, is
            // echoed. If the character was a CR, the message is over. For example, "WX" is echoed
            // and the rest is echoed until the CR.
            if (c < '0' || c > '9') {
                echo += m_header;
                m_state = c == '\r' ? State::Idle : State::Echoing;
            } else if (m_header.size() == 3) {
                // For header "W07", sliced(1) gives "07", which is compared with the two-digit
                // address.
                if (m_header.sliced(1) == m_address) {
                    m_data.clear();
                    m_state = State::Accepted;
                } else {
                    echo += m_header;
                    m_state = State::Echoing;
                }
            }
            break;
        case State::Accepted:
            // With a device, every byte goes to it, the CR included. Without one, up to
            // MaxShownData data bytes are kept for the note, without the CR.
            if (m_device)
                run += c;
            else if (c != '\r' && m_data.size() < MaxShownData)
                m_data += c;
            if (c == '\r') {
                // The device gets its whole line before the message is closed and the state
                // returns to Idle.
                flush();
                endAcceptedMessage();
                m_state = State::Idle;
            }
            break;
        case State::Echoing:
            echo += c;
            if (c == '\r')
                m_state = State::Idle;
            break;
        }
    }
    // The last flush hands the device the bytes of a message that has not ended yet, which Ctrl+S
    // needs to act at once.
    flush();
}

void NetworkChip::endAcceptedMessage()
{
    if (!m_device)
        note(QStringLiteral("accepted for address %1: Address %2 LED and Data LEDs flash: %3")
                 .arg(QString::fromLatin1(m_address))
                 .arg(m_address.toInt())
                 .arg(visible(m_data)));
}

void NetworkChip::deviceAnswer(Route route, const QByteArray &bytes)
{
    if (route == Route::Parallel) {
        // With address 00, the parallel answer "P=00000030\r" leaves as "R00 P=00000030\r".
        answer(Route::Serial, 'R' + m_address + ' ' + bytes);
        return;
    }
    note(QStringLiteral("%1 answered on its serial line, which this board does not wire to the host: %2"
                        " (mode bit 0, \"O 81h\", sends answers through the VQ140)")
             .arg(m_device->name(), visible(bytes)));
}
