#include "app/heapsetup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr char Tunables[] = "GLIBC_TUNABLES";
constexpr char HugePages[] = "glibc.malloc.hugetlb=1";
// Added unless the user set them: the heap's first growth reserves 8 MB
// beyond the first request, and all threads share the one heap, so that
// everything start-up allocates lies in the region that
// keepStartUpHeapInSmallPages() marks (a heap per thread would be a new
// region with huge pages, each rounded up to 2 MB).
constexpr const char *StartUpHeap[] = {"glibc.malloc.top_pad=8388608", "glibc.malloc.arena_max=1"};
// Set for the restarted process: "-" when the user had no GLIBC_TUNABLES,
// otherwise "=" followed by the user's value.
constexpr char Restarted[] = "VANTOR_HEAP_RESTARTED";

bool underSanitizerOrValgrind()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    const char *preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload");
#endif
}

// A window at rest uses 3 to 4 MB of heap. In huge pages that is rounded up
// by up to 2 MB, depending on where the heap happens to start, so the
// region reserved at the first growth stays in ordinary pages; what the heap
// grows by later (a large script's text) gets huge pages from glibc.
void keepStartUpHeapInSmallPages()
{
    FILE *maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0;
        if (std::strstr(line, "[heap]") && std::sscanf(line, "%lx-%lx", &start, &end) == 2 && end > start)
            madvise(reinterpret_cast<void *>(start), end - start, MADV_NOHUGEPAGE);
    }
    std::fclose(maps);
}

} // namespace

void useHugePagesForTheHeap(char *argv[])
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
    if (const char *before = std::getenv(Restarted)) {
        if (before[0] == '=')
            setenv(Tunables, before + 1, 1);
        else
            unsetenv(Tunables);
        unsetenv(Restarted);
        keepStartUpHeapInSmallPages();
        return;
    }
    const char *own = std::getenv(Tunables);
    // A user who sets the huge page tunable, either way, keeps the choice.
    if ((own && std::strstr(own, "glibc.malloc.hugetlb")) || underSanitizerOrValgrind())
        return;

    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return;
    self[n] = '\0';

    const std::string before = own ? std::string("=") + own : std::string("-");
    std::string tunables = own && *own ? std::string(own) + ":" + HugePages : std::string(HugePages);
    for (const char *setting : StartUpHeap) {
        const std::string name(setting, std::strchr(setting, '=') + 1);
        if (!own || !std::strstr(own, name.c_str()))
            tunables += std::string(":") + setting;
    }
    setenv(Restarted, before.c_str(), 1);
    setenv(Tunables, tunables.c_str(), 1);
    execv(self, argv);
    // Not restarted: go on as started, with the user's environment.
    const int saved = errno;
    if (own)
        setenv(Tunables, own, 1);
    else
        unsetenv(Tunables);
    unsetenv(Restarted);
    errno = saved;
#else
    (void)argv;
#endif
}
