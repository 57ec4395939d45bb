/*
 * Reads animation clips out of a flex archive by entry number. The constructor opens the archive
 * and publishes the manager; loadClip allocates a clip and has readClip fill it, which checks the
 * size, reads the bytes, parses them and settles the id. Failures come back as null or false, and
 * malformed entries are also logged.
 */
#include "motion/animation/AnimFileManager.h"

#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "motion/animation/AnimationClip.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"

#include <utility>
#include <vector>

AnimFileManager* animFileManager = nullptr;

AnimFileManager::AnimFileManager(std::string path, bool writable) : path_(std::move(path))
{
    if (!win::fileExists(path_.c_str())) {
        logMessage("Animation archive %s is missing: no animation will play.", path_.c_str());
        animFileManager = this;
        return;
    }
    const win::DWORD access = writable ? (win::GENERIC_READ | win::GENERIC_WRITE) : win::GENERIC_READ;
    auto archive = std::make_unique<FlexFile>();
    if (!archive->open(path_.c_str(), access, -1, 1)) {
        FileProblems::report(path_, FileProblems::describe(path_, archive->refusal()));
        // The unopened archive is dropped here and the global pointer keeps whatever value it had.
        return;
    }
    archive_ = std::move(archive);
    animFileManager = this;
}

AnimFileManager::~AnimFileManager()
{
    if (archive_)
        archive_->close();
    if (animFileManager == this)
        animFileManager = nullptr;
}

std::unique_ptr<AnimationClip> AnimFileManager::loadClip(std::int32_t id)
{
    // A clip the archive lacks is asked for again on every play: it costs no allocation.
    if (!archive_)
        return nullptr;
    if (const std::int32_t size = archive_->entrySize(id); size < 1 || size > maxEntrySize)
        return nullptr;
    auto clip = std::make_unique<AnimationClip>();
    if (!readClip(id, *clip))
        return nullptr;
    return clip;
}

bool AnimFileManager::readClip(std::int32_t id, AnimationClip& clip)
{
    if (!archive_)
        return false;
    // Checked here too, since readClip can be called directly; the limit also bounds the buffer
    // below, so 8388608 bytes pass and 8388609 do not.
    const std::int32_t size = archive_->entrySize(id);
    if (size < 1 || size > maxEntrySize)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A short read is refused before the parser sees a partly filled buffer.
    if (archive_->readEntry(id, bytes.data(), size, 0) != size)
        return false;
    if (!clip.parse(bytes.data(), bytes.size())) {
        logMessage("Animation %d in %s is malformed.", static_cast<int>(id), path_.c_str());
        return false;
    }
    // The cache and saved games know a clip by its entry number.
    if (clip.animationId != id) {
        logMessage("Animation %d in %s names itself %d.", static_cast<int>(id), path_.c_str(),
                   static_cast<int>(clip.animationId));
        // The entry number wins: a clip in entry 12 that names itself 40 is logged, becomes 12 and
        // still loads.
        clip.animationId = id;
    }
    return true;
}
