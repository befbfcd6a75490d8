// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chipmodel.h"

// The "Custom" board: a device that never answers and only shows what it
// received, so that a terminal's output can be watched byte by byte.
class PlainDevice : public ChipModel
{
public:
    PlainDevice();

    void receive(QByteArrayView bytes) override;
};
