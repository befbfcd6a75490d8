// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "adaptivebaudgate.h"
#include "chipmodel.h"

#include <memory>
#include <optional>

struct BoardEntry;

// One evaluation board as seen from its serial connector: an adaptive-baud
// front end where the catalogue marks the rate adaptive, then the VQ140
// network chip with the device chip behind it (tags ending in "140"), or the
// device chip alone. "Custom" is a device that only shows what it receives.
class SimBoard
{
public:
    using HostSink = std::function<void(const QByteArray &)>;

    // entry: a catalogue row that is not a separator; address: two digits,
    // used when the board carries the network chip.
    SimBoard(const BoardEntry &entry, const QByteArray &address, HostSink toHost,
             ChipModel::NoteSink notes);
    ~SimBoard();

    // Bytes from the host, any value and amount.
    void receive(QByteArrayView bytes);

    // One line for the console: which board, which chips, what to send first.
    const QString &description() const { return m_description; }

private:
    void chipAnswer(ChipModel::Route route, const QByteArray &bytes);
    void note(const QString &text) const;

    HostSink m_toHost;
    ChipModel::NoteSink m_notes;
    std::unique_ptr<ChipModel> m_chip;
    std::optional<AdaptiveBaudGate> m_gate;
    QString m_description;
};
