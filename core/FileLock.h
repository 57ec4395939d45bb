#pragma once

#include <cstdint>

class File;

// A scoped byte-range lock on a file. The constructor tries File::lock up to 1 + retries times
// (retries is taken as 16 bits, so -1 allows 65,535 retries) and holds nothing when every attempt
// fails; the destructor unlocks, retrying up to retries more times. A null file makes a guard that
// does nothing.
class FileLock {
public:
    FileLock(File* file, std::uint32_t count, std::uint32_t offset, int retries);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return file != nullptr; }

private:
    File* file = nullptr;  // borrowed; null when no lock is held
    std::uint32_t count = 0;
    std::uint32_t offset = 0;
    int retries = 0;
};
