/*
 * Owns the loaded areas and keeps three lists of plain pointers into them: near, inside and
 * spawning. Selecting a map rebuilds the near and spawning lists from the avatar's position, and
 * each update compares the new position with the last one to find the borders crossed. The near
 * list is ordered by distance to the border, which lets an update stop early. Reloading an area
 * takes it out of all three lists first.
 */
#include "world/AreaTable.h"

#include "core/CrashBox.h"
#include "core/FlexFile.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

AreaTable* areaTable = nullptr;

namespace {

double distance2D(const WorldPoint& a, const WorldPoint& b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

AreaTable::AreaTable(const std::string& path, bool writable)
{
    if (!win::fileExists(path.c_str())) {
        FlexFile created;
        // A missing file is first created with its 4096 entries and closed, then opened below with
        // the access asked for, so a read-only table can start from nothing.
        if (!created.open(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, Capacity, 1))
            return;
        created.close();
    }
    const win::DWORD access = writable ? win::GENERIC_READ | win::GENERIC_WRITE : win::GENERIC_READ;
    auto archive = std::make_unique<FlexFile>(path.c_str(), access, 0, 1);
    if (!archive->isOpen())
        return;
    archive_ = std::move(archive);
    // Set before the areas load, and left alone on the early returns above.
    areaTable = this;
    const int count = std::min(archive_->getEntryCount(), Capacity);
    for (int n = 0; n < count; ++n) {
        if (archive_->entrySize(n) > 0)
            loadArea(n);
    }
}

AreaTable::~AreaTable()
{
    // Another table may have been published since; its pointer must survive this one's end.
    if (areaTable == this)
        areaTable = nullptr;
    archive_.reset();
}

bool AreaTable::createAreaArchive(const std::string& path, const std::vector<Area>& areas)
{
    // The archive is built beside the target and renamed at the end, so a failed write leaves an
    // existing file at path as it was.
    const std::string temporary = path + ".tmp";
    std::remove(temporary.c_str());
    {
        FlexFile archive;
        if (!archive.open(temporary.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, Capacity, 1))
            return false;
        for (const Area& area : areas) {
            const std::vector<std::uint8_t> bytes = area.serialize();
            // A number outside 0..4095 fails the whole archive, as does an entry not written in
            // full.
            if (area.number < 0 || area.number >= Capacity ||
                archive.writeEntry(area.number, bytes.data(), static_cast<std::int32_t>(bytes.size()), AllocAtEnd) !=
                    static_cast<std::int32_t>(bytes.size())) {
                archive.close();
                std::remove(temporary.c_str());
                return false;
            }
        }
        archive.close();
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int AreaTable::loadArea(int n)
{
    if (n < 0 || n >= Capacity || !archive_)
        return -1;
    // The lists hold plain pointers, so the old record has to leave them before it is freed. The
    // new one joins no list until selectAreas runs again.
    if (Area* old = areas_[static_cast<std::size_t>(n)].get()) {
        for (std::vector<Area*>* list : {&nearList_, &insideList_, &spawnList_})
            list->erase(std::remove(list->begin(), list->end(), old), list->end());
    }
    areas_[static_cast<std::size_t>(n)].reset();
    const std::int32_t size = archive_->entrySize(n);
    if (size <= 0)
        return -1;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Fewer than 4 bytes cannot hold the kind read below.
    if (size < 4 || archive_->readEntry(n, bytes.data(), size, 0) != size) {
        logMessage("Area %d in the area archive is damaged; it is skipped.", n);
        return -2;
    }
    const std::uint32_t kind = detail::loadU32(bytes.data());
    if (kind == 0)
        return -1;
    auto area = std::make_unique<Area>();
    if (kind != 1 || !area->deserialize(bytes.data(), bytes.size())) {
        logMessage("Area %d in the area archive is damaged; it is skipped.", n);
        return -2;
    }
    areas_[static_cast<std::size_t>(n)] = std::move(area);
    // Only ever grows, so it bounds the scans over the table even when the highest area later
    // fails to reload.
    lastIndex_ = std::max(lastIndex_, n);
    return 0;
}

const Area* AreaTable::area(int n) const
{
    return n >= 0 && n < Capacity ? areas_[static_cast<std::size_t>(n)].get() : nullptr;
}

int AreaTable::countAreas() const
{
    return static_cast<int>(std::count_if(areas_.begin(), areas_.end(), [](const auto& a) { return a != nullptr; }));
}

void AreaTable::insertNear(Area* area, const WorldPoint& from)
{
    // The absolute value measures the distance to the border from either side, so standing 10
    // inside ranks like standing 10 outside. Equal distances keep their order of insertion.
    const double d = std::fabs(area->distanceTo(from));
    auto at = std::find_if(nearList_.begin(), nearList_.end(),
                           [&](const Area* other) { return std::fabs(other->distanceTo(from)) > d; });
    nearList_.insert(at, area);
}

void AreaTable::selectAreas(GameMap* map)
{
    selectAreas(map ? map->number : -1);
}

void AreaTable::selectAreas(int mapNumber)
{
    nearList_.clear();
    spawnList_.clear();
    currentKey_ = -1;
    // Has to be set before the loop, which sorts the near list by it.
    lastPosition_ = avatarPosition ? avatarPosition() : WorldPoint();
    for (int n = 0; n <= lastIndex_; ++n) {
        Area* area = areas_[static_cast<std::size_t>(n)].get();
        if (!area || area->mapNumber != mapNumber)
            continue;
        // Inserted at the front, so the spawning areas end up with the highest number first.
        if (area->flags & Area::FlagSpawning)
            spawnList_.insert(spawnList_.begin(), area);
        if (area->flags & Area::FlagAnchored)
            insertNear(area, lastPosition_);
    }
    currentKey_ = mapNumber;
}

void AreaTable::markerScript(const Area& area, int script)
{
    if (!(area.flags & Area::FlagAnchored) || !runMarkerScript)
        return;
    if (Item* marker = area.findMarker())
        runMarkerScript(marker, script);
}

void AreaTable::update()
{
    const WorldPoint p = avatarPosition ? avatarPosition() : WorldPoint();
    const double moved = distance2D(p, lastPosition_);
    if (moved == 0.0)
        return;
    // Works on a copy because a marker script may lead back here and change the near list.
    for (Area* area : std::vector<Area*>(nearList_)) {
        // A border further away than the step cannot have been crossed: with a move of 20, an area
        // whose border was 300 away is out of reach, and so are those ordered after it.
        if (std::fabs(area->distanceTo(lastPosition_)) > moved)
            break;
        const auto inside = std::find(insideList_.begin(), insideList_.end(), area);
        if (area->contains(p)) {
            if (inside == insideList_.end()) {
                // Recorded before the script runs, so code called from the script already finds
                // the area entered; leaving follows the same order.
                insideList_.push_back(area);
                markerScript(*area, 0);
            }
        } else if (inside != insideList_.end()) {
            insideList_.erase(inside);
            markerScript(*area, 1);
        }
    }
    lastPosition_ = p;
    for (std::size_t i = 1; i < nearList_.size(); ++i) {
        // One pass sorts only partly: distances 5, 3, 1 become 3, 5, 1, and later moves carry on
        // from there. This costs little per tick, as the order changes slowly while the avatar
        // walks.
        if (std::fabs(nearList_[i]->distanceTo(p)) < std::fabs(nearList_[i - 1]->distanceTo(p))) {
            std::swap(nearList_[i], nearList_[i - 1]);
            ++i; // the pass goes on after the pair
        }
    }
}

void AreaTable::spawnInCell(int column, int row)
{
    // Only the low 24 bits of the column count. Column 3 has its centre at 3 * 1024 + 512 = 3584;
    // the height is left out of the test.
    const WorldPoint centre((column & 0xFFFFFF) * 1024 + 512, row * 1024 + 512, Area::AnyHeight);
    for (Area* area : std::vector<Area*>(spawnList_)) {
        if (area->contains(centre))
            area->spawn(centre.x, centre.y);
    }
}

bool AreaTable::testArea(const WorldPoint& p, int n) const
{
    const Area* a = area(n);
    return a && a->contains(p);
}

int AreaTable::findAreasAt(const WorldPoint& p, int* out, int capacity) const
{
    int found = 0;
    for (int n = 0; n <= lastIndex_; ++n) {
        const Area* a = areas_[static_cast<std::size_t>(n)].get();
        if (!a || !a->contains(p))
            continue;
        // Tested before the write, so out is never overrun; on -1 it already holds the first
        // capacity numbers.
        if (found >= capacity)
            return -1;
        out[found++] = n;
    }
    return found;
}
