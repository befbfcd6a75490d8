// Builds the window tests' shared precompiled header.
