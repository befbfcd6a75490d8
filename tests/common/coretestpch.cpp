// Builds the rules tests' shared precompiled header.
