/*
 * Saves and loads the two pool images of a map so that a failure leaves the earlier state
 * standing. Both writers pass a callback to writeReplacing, which swaps the new file in only after
 * the callback and the flush have succeeded. The readers leave checking of the image to the pool,
 * and those for nonfixed data hand out the unplaced-list head only once the pool has taken its
 * image, so the two change together or not at all.
 */
#include "world/ItemPoolFiles.h"

#include "core/CrashBox.h"
#include "core/File.h"
#include "platform/win/FileSystem.h"
#include "world/ItemPagePool.h"

#include <cstdio>

namespace {

// Writes the file through a temporary file next to it, renamed over it once written whole; a
// failed write leaves the file that was there.
template <class Write>
bool writeReplacing(const char* path, Write write)
{
    if (!path)
        return false;
    const std::string target = win::resolvePath(path);
    const std::string temporary = target + ".tmp";
    bool written = false;
    {
        // Scoped so that this File is gone before the temporary file is renamed or removed.
        File file;
        // The flush counts as part of the write: if it fails, the rename is not tried.
        written = file.open(temporary.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0, win::CREATE_ALWAYS,
                            win::FILE_ATTRIBUTE_NORMAL) &&
                  write(file) && file.flush();
    }
    if (written && std::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    // Reached when the write or the rename failed; the result is ignored, as the temporary file
    // may never have been created.
    std::remove(temporary.c_str());
    return false;
}

bool openForReading(File& file, const char* path)
{
    return file.open(path, win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL);
}

std::string numbered(const char* pattern, int mapNumber)
{
    // Long enough for the longest name: "nonfixed.-2147483648" takes 20 characters and the
    // terminator.
    char name[32];
    std::snprintf(name, sizeof name, pattern, mapNumber);
    return name;
}

} // namespace

std::string ItemPoolFiles::fixedName(int mapNumber) { return numbered("fixed.%d", mapNumber); }
std::string ItemPoolFiles::nonfixedName(int mapNumber) { return numbered("nonfixed.%d", mapNumber); }

bool ItemPoolFiles::writeFixed(const char* path, const ItemPagePool& compactPool)
{
    return writeReplacing(path, [&](File& file) { return compactPool.writeImage(file, 0); });
}

bool ItemPoolFiles::writeNonfixed(const char* path, std::int32_t unplacedHead, const ItemPagePool& fullPool)
{
    return writeReplacing(path, [&](File& file) {
        // The cast keeps the bits of a negative head, so -8 is stored as 0xFFFFFFF8 and reads back
        // as -8.
        return file.writeLong(static_cast<std::uint32_t>(unplacedHead), 0) == 4 && fullPool.writeImage(file, 4);
    });
}

bool ItemPoolFiles::readFixed(const char* path, ItemPagePool& compactPool)
{
    File file;
    if (!openForReading(file, path))
        return false;
    return compactPool.readImage(file, 0);
}

bool ItemPoolFiles::readNonfixed(const char* path, std::int32_t& unplacedHead, ItemPagePool& fullPool)
{
    File file;
    if (!openForReading(file, path))
        return false;
    // Checked before the head is read, so a file too short to hold one is logged like a damaged
    // image.
    if (file.size() < 4) {
        logMessage("Error loading %s", path);
        return false;
    }
    const auto head = static_cast<std::int32_t>(file.readLong(0));
    if (!fullPool.readImage(file, 4))
        return false;
    unplacedHead = head;
    return true;
}

bool ItemPoolFiles::acceptsNonfixed(std::span<const std::uint8_t> bytes)
{
    // A full pool as the store sets one up; only its address range is reserved.
    ItemPagePool pool;
    // The order matters: the length check guards subspan(4), and acceptsImage answers false for a
    // pool that init has not set up.
    return bytes.size() >= 4 && pool.init(ItemPagePool::defaultReservation, 1, 1, ItemPagePool::kindFull) &&
           pool.acceptsImage(bytes.subspan(4));
}

bool ItemPoolFiles::readNonfixed(std::span<const std::uint8_t> bytes, const char* name, std::int32_t& unplacedHead,
                                 ItemPagePool& fullPool)
{
    if (bytes.size() < 4) {
        logMessage("Error loading %s", name);
        return false;
    }
    if (!fullPool.readImage(bytes.subspan(4), name))
        return false;
    unplacedHead = static_cast<std::int32_t>(ItemPagePool::loadU32(bytes.data()));
    return true;
}
