// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the window tests' shared precompiled header.
