// SPDX-License-Identifier: GPL-3.0-or-later
#include "simboard.h"

#include "lcdchip.h"
#include "ledchip.h"
#include "networkchip.h"
#include "plaindevice.h"
#include "stepperchip.h"

#include "core/boards/boardentry.h"

namespace {

// The chip number is the tag's leading number; 0 for "Custom".
int chipNumber(const QString &tag)
{
    // Counts the digits at the start of the tag, e.g. "370-140" gives 370; a tag with no leading
    // digit gives an empty string, which toInt turns into 0.
    qsizetype digits = 0;
    while (digits < tag.size() && tag.at(digits).isDigit())
        ++digits;
    return tag.left(digits).toInt();
}

std::unique_ptr<ChipModel> makeDevice(int chip)
{
    // Any number not listed here, such as 140, yields no device chip.
    if (chip == 370 || chip == 380)
        return std::make_unique<LcdChip>(chip);
    if (chip == 260)
        return std::make_unique<LedChip>(chip);
    if (StepperChip::isStepper(chip))
        return std::make_unique<StepperChip>(chip);
    return nullptr; // 140: the network chip is all there is
}

} // namespace

SimBoard::SimBoard(const BoardEntry &entry, const QByteArray &address, HostSink toHost,
                   ChipModel::NoteSink notes)
    : m_toHost(std::move(toHost))
    , m_notes(std::move(notes))
{
    const int chip = chipNumber(entry.Tag);
    // Whether the network chip is present depends only on the tag's ending, separately from the
    // device number; a tag "140" gives chip 140, no device, and a NetworkChip with nothing behind
    // it.
    const bool network = entry.Tag.endsWith(QLatin1String("140"));
    std::unique_ptr<ChipModel> device = chip == 0 ? std::make_unique<PlainDevice>() : makeDevice(chip);

    m_description = entry.Caption + QLatin1String(" (") + entry.Tag + QLatin1Char(')');
    if (device && chip != 0)
        m_description += QLatin1String(", ") + device->name();
    if (network) {
        m_description += QLatin1String(", VQ140 at address ") + QString::fromLatin1(address);
        m_chip = std::make_unique<NetworkChip>(address, std::move(device));
    } else {
        m_chip = std::move(device);
    }
    // The chip's answers come back through chipAnswer. The callback captures this, and the board
    // owns m_chip, so no answer can arrive after the board is gone.
    m_chip->setOutlets([this](ChipModel::Route route, const QByteArray &bytes) { chipAnswer(route, bytes); },
                       m_notes);

    // A baud field ending in 'A' marks the rate as adaptive, and only then does a gate sit in
    // front of the chip.
    if (entry.Baud.endsWith(QLatin1Char('A'))) {
        m_gate.emplace();
        m_description += QLatin1String(", adaptive baud: send two carriage returns first");
    }
}

SimBoard::~SimBoard() = default;

void SimBoard::receive(QByteArrayView bytes)
{
    // Without a gate, or once it has locked, bytes reach the chip unchanged.
    if (!m_gate || m_gate->locked()) {
        m_chip->receive(bytes);
        return;
    }
    qsizetype ignored = 0;
    // pass reports in ignored the bytes dropped before the lock; readable holds what followed the
    // lock in the same burst.
    const QByteArray readable = m_gate->pass(bytes, &ignored);
    if (ignored > 0)
        note(QStringLiteral("%1 characters lost: the baud rate is not adapted yet (send two carriage returns)")
                 .arg(ignored));
    // The "adapted" note comes once, because every later call takes the early return above.
    if (m_gate->locked()) {
        note(QStringLiteral("baud rate adapted"));
        if (!readable.isEmpty())
            m_chip->receive(readable);
    }
}

void SimBoard::chipAnswer(ChipModel::Route route, const QByteArray &bytes)
{
    // Only serial answers reach the host; an answer routed to the parallel port only produces a
    // note.
    if (route == ChipModel::Route::Serial) {
        m_toHost(bytes);
        return;
    }
    note(QStringLiteral("answer sent to the parallel port, which nothing is connected to on this board: ")
         + ChipModel::visible(bytes));
}

void SimBoard::note(const QString &text) const
{
    if (m_notes)
        m_notes(QStringLiteral("[board] ") + text);
}
