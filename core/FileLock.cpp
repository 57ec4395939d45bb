#include "core/FileLock.h"

#include "core/File.h"

FileLock::FileLock(File* lockedFile, std::uint32_t lockCount, std::uint32_t lockOffset, int lockRetries)
    : count(lockCount), offset(lockOffset), retries(lockRetries)
{
    if (!lockedFile)
        return;
    std::uint16_t attemptsLeft = static_cast<std::uint16_t>(lockRetries);
    for (;;) {
        if (lockedFile->lock(count, offset)) {
            file = lockedFile;
            return;
        }
        if (attemptsLeft == 0)
            return;
        --attemptsLeft;
    }
}

FileLock::~FileLock()
{
    if (!file)
        return;
    // A file closed meanwhile has lost its locks; retrying could not succeed.
    std::uint32_t attemptsLeft = static_cast<std::uint32_t>(retries);
    while (!file->unlock(count, offset) && file->isOpen() && attemptsLeft-- > 0) {
    }
}
