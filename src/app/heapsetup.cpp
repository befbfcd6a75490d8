#include "app/heapsetup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr char Tunables[] = "GLIBC_TUNABLES";
constexpr char HugePages[] = "glibc.malloc.hugetlb=1";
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
    const std::string tunables = own && *own ? std::string(own) + ":" + HugePages : std::string(HugePages);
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
