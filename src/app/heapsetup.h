#pragma once

// Large scripts make the script box build hundreds of megabytes of small
// text blocks; with ordinary 4 KB pages most of a 32 MB load is spent in page
// faults. glibc can back its heap with transparent huge pages, but only when
// told so in the environment at process start (GLIBC_TUNABLES). This starts
// the program again, once, with that setting added, and then gives the
// process back the environment the user had, so that programs started from
// Vantor (the manual viewer, a browser) never see it. The few megabytes the
// window needs at rest stay in ordinary pages: only what the heap grows by
// later, for a large script, is rounded up to huge pages.
//
// Returns only when no restart happens: the setting is already in effect or
// chosen by the user, the C library is not glibc 2.35 or later, the process
// runs under a sanitizer or valgrind, or the restart failed. Call first
// thing in main().
void useHugePagesForTheHeap(char *argv[]);
