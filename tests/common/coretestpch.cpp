// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the rules tests' shared precompiled header.
