#pragma once
// One archive of the sound database. Lookups answer 0 when found and 1 for an empty or missing
// entry (or one too short for its record), leaving the output untouched.

#include "core/FlexFile.h"

#include <cstdint>
#include <string>
#include <vector>

class SoundArchive {
public:
    SoundArchive() = default;
    virtual ~SoundArchive() = default;
    SoundArchive(const SoundArchive&) = delete;
    SoundArchive& operator=(const SoundArchive&) = delete;

    // Opens (re-opens) the archive at path; true when open. An archive that does not open is
    // reported (FileProblems).
    bool open(const std::string& path, bool writable);
    void close();
    bool isOpen() const { return open_; }
    FlexFile* archive() { return open_ ? &file_ : nullptr; }
    int entryCount() const { return open_ ? file_.getEntryCount() : 0; }

protected:
    // The entry's size when it holds at least minimum bytes, else -1.
    std::int32_t usableSize(int entry, std::int32_t minimum) const;
    // Reads the first n bytes of the entry into out; false when the entry is shorter.
    bool readStart(int entry, std::uint8_t* out, std::int32_t n);

    FlexFile file_;
    bool open_ = false;
};
