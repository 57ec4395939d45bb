#pragma once
// The animation archive anim.flx: one animation per entry, the entry number being its id.

#include <cstdint>
#include <memory>
#include <string>

class AnimationClip;
class FlexFile;

class AnimFileManager {
public:
    // Entries above this size are refused.
    static constexpr std::int32_t maxEntrySize = 8388608;

    // Opens the archive at path, read and write only when writable. A missing archive is reported
    // to the log and nothing is created: the manager then exists without an archive and every clip
    // fails to load. An archive that exists but cannot be opened is reported (FileProblems) and
    // leaves the global pointer null.
    AnimFileManager(std::string path, bool writable);
    ~AnimFileManager();
    AnimFileManager(const AnimFileManager&) = delete;
    AnimFileManager& operator=(const AnimFileManager&) = delete;

    bool hasArchive() const { return archive_ != nullptr; }

    // A new clip read from entry id, or null when the entry is missing, empty, larger than
    // maxEntrySize or malformed.
    std::unique_ptr<AnimationClip> loadClip(std::int32_t id);
    bool readClip(std::int32_t id, AnimationClip& clip);

private:
    std::string path_;
    std::unique_ptr<FlexFile> archive_;
};

// Published by the constructor when it succeeds; null while none exists.
extern AnimFileManager* animFileManager;
