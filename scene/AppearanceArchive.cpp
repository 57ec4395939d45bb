/*
 * Connects an open archive file to the mesh cache and the element loaders. The constructor opens
 * the file and installs the hooks; the destructor removes them before closing. Header queries read
 * the file directly, while buildAppearanceElement takes whole records from the mesh cache, which
 * is filled through readMesh. appearanceArchiveLock guards the file, and loaderA's lock guards the
 * size table.
 */
#include "scene/AppearanceArchive.h"

#include <mutex>
#include <set>
#include <vector>

#include "core/BackgroundLoader.h"
#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "core/MeshLoader.h"
#include "core/MeshRef.h"
#include "core/MeshSlot.h"
#include "scene/AppearanceRecord.h"

AppearanceArchive* appearanceArchive = nullptr;

namespace {

bool headerOf(int id, Element::Header& header)
{
    return appearanceArchive && appearanceArchive->readElementHeader(id, header);
}

// A damaged record is logged once per appearance; the first of an archive is reported naming it.
void reportDamage(int id, const std::string& reason)
{
    static std::mutex lock;
    static std::set<int> reported;
    static std::set<std::string> namedArchives;
    bool first = false;
    const std::string path = appearanceArchive ? appearanceArchive->path() : std::string();
    {
        // Held for the two sets only; logging and reporting run after it is released. Damage in
        // ids 12, 12 and 40 of one archive gives two log lines and one report.
        std::lock_guard<std::mutex> hold(lock);
        if (!reported.insert(id).second)
            return;
        first = !path.empty() && namedArchives.insert(path).second;
    }
    logMessage("Appearance %d is damaged: %s\n", id, reason.c_str());
    if (first)
        FileProblems::report(path, "is damaged: appearance " + std::to_string(id) + ": " + reason);
}

} // namespace

AppearanceArchive::AppearanceArchive(std::string path) : path_(std::move(path))
{
    {
        std::lock_guard<std::mutex> hold(appearanceArchiveLock);
        open_ = file_.open(path_.c_str(), win::GENERIC_READ, -1, 1);
    }
    if (!open_) {
        FileProblems::report(path_, FileProblems::describe(path_, file_.refusal()));
        return;
    }
    // Set before the hooks, because headerOf goes through this pointer.
    appearanceArchive = this;
    Element::setHeaderReader(&headerOf);
    BackgroundLoader::setMeshSource(this);
    BackgroundLoader::setElementBuilder(&buildAppearanceElement);
}

AppearanceArchive::~AppearanceArchive()
{
    // Hooks are removed only if this archive is still the published one, so destroying an older
    // archive leaves a newer one connected.
    if (appearanceArchive == this) {
        BackgroundLoader::setElementBuilder(nullptr);
        BackgroundLoader::setMeshSource(nullptr);
        Element::setHeaderReader(nullptr);
        appearanceArchive = nullptr;
    }
    // Waits for a read under the lock to finish before the file closes.
    std::lock_guard<std::mutex> hold(appearanceArchiveLock);
    if (open_)
        file_.close();
}

bool AppearanceArchive::hasAppearance(int id)
{
    // Ids wrap to 16 bits before the range test: 65541 becomes 5, while 40000 becomes negative and
    // is refused.
    id = static_cast<std::int16_t>(id);
    if (id < 0 || id >= IdCount)
        return false;
    std::lock_guard<std::mutex> hold(appearanceArchiveLock);
    return open_ && file_.getEntry(id).size != -1;
}

bool AppearanceArchive::readElementHeader(int id, Element::Header& header)
{
    id = static_cast<std::int16_t>(id);
    if (id < 0 || id >= IdCount)
        return false;
    std::uint8_t bytes[72];
    std::lock_guard<std::mutex> hold(appearanceArchiveLock);
    // A missing entry has size -1 and fails the same test as a short one.
    if (!open_ || file_.getEntry(id).size < static_cast<std::int32_t>(sizeof bytes))
        return false;
    if (file_.readEntry(id, bytes, sizeof bytes, 0) != static_cast<std::int32_t>(sizeof bytes))
        return false;
    return AppearanceRecord::readHeader(bytes, header);
}

std::int32_t AppearanceArchive::entrySize(int meshId)
{
    // Takes no lock, so the caller must hold appearanceArchiveLock. Ids are not wrapped here:
    // 65541 is refused, not read as 5.
    if (!open_ || meshId < 0 || meshId >= IdCount)
        return -1;
    return file_.getEntry(meshId).size;
}

std::int32_t AppearanceArchive::loadSize(int meshId)
{
    const std::int32_t size = entrySize(meshId);
    return size > 0 ? size : 0;
}

bool AppearanceArchive::readMesh(int meshId, void* destination, std::int32_t size)
{
    const std::int32_t stored = entrySize(meshId);
    // A size below the stored one is accepted and reads the start of the entry; a larger one is
    // refused before the destination is touched.
    if (stored <= 0 || size > stored)
        return false;
    return file_.readEntry(meshId, destination, size, 0) == size;
}

Element* buildAppearanceElement(int appearanceId)
{
    // Stays in scope until the function returns, as data points into the slot's memory while the
    // record is parsed.
    MeshRef ref;
    ref.setSlot(appearanceId, 0);
    const auto* data = static_cast<const std::uint8_t*>(ref.slot->fetch());
    if (!data || !loaderA)
        return nullptr;
    std::int32_t size;
    {
        // The size is taken after fetch has delivered the data, and the lock is dropped before the
        // longer work of building.
        std::lock_guard<std::mutex> hold(loaderA->lock);
        size = meshSizes[appearanceId];
    }
    if (size <= 0)
        return nullptr;
    auto* element = new Element;
    std::string error;
    // On success the caller owns the element; on failure it is deleted here and the caller gets
    // null.
    if (!element->loadAppearance(appearanceId, std::span<const std::uint8_t>(data, static_cast<std::size_t>(size)),
                                 &error)) {
        delete element;
        reportDamage(appearanceId, error);
        return nullptr;
    }
    return element;
}
