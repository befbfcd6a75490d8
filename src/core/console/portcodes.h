// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Error codes of a failed port open, as the user sees them in the message.
enum PortErrorCode : int {
    PortOpened = 0,
    InvalidPort = 8002,        // no such port (nothing at that number, or the device is missing)
    PermissionDenied = 8003,   // the device exists but this user may not open it
    PortAlreadyOpen = 8005,    // another program holds the port
    SettingsRejected = 8020,   // the device refused the rate, format or handshake
    PortOpenFailed = 8099,     // anything else
};
