#pragma once

#include <memory>

class QLockFile;

// Keeps a second copy of the program from starting: a lock file in the
// user's runtime folder, held for as long as this object lives. A lock left
// behind by a crashed copy is recognised as stale and taken over.
class SingleInstance
{
public:
    SingleInstance();
    ~SingleInstance();

    // True when this process now holds the lock; false when another copy runs.
    bool tryAcquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};
