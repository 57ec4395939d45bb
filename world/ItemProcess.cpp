/*
 * Binds item handles and a map number to a process, and saves and restores them behind the Process
 * record. The handles stay packed at the front of the array, which adding, removing and loading
 * all preserve. The validity check resolves each handle in turn, ends the process at the first
 * item that rules it out, and brings the highlight into line with the requested flag on the way.
 * The map source and tint function are shared by all item processes and stay null until their
 * setters run.
 */
#include "world/ItemProcess.h"

#include "core/SaveStream.h"
#include "world/Item.h"

namespace {

constexpr int ItemProcessKind = 1;

ItemProcess::CurrentMapSource currentMapSource = nullptr;
ItemProcess::TintFunction tintFunction = nullptr;

void tint(Item* item, bool highlight)
{
    if (tintFunction)
        tintFunction(item, highlight);
}

} // namespace

void ItemProcess::setCurrentMapSource(CurrentMapSource source)
{
    currentMapSource = source;
}

bool ItemProcess::hasCurrentMapSource() { return currentMapSource != nullptr; }

void ItemProcess::setTintFunction(TintFunction function)
{
    tintFunction = function;
}

bool ItemProcess::hasTintFunction() { return tintFunction != nullptr; }

ItemProcess::ItemProcess()
{
    setKind(ItemProcessKind);
}

ItemProcess::~ItemProcess() = default;

int ItemProcess::save(std::FILE* file)
{
    Process::save(file);
    // The && chain and the loop condition stop at the first failed write, so nothing follows a gap
    // in the record.
    bool written = SaveStream::writeU32(layerVersion, file)
        && SaveStream::writeU32(static_cast<std::uint32_t>(itemCount), file);
    for (int n = 0; written && n < itemCount; ++n)
        written = SaveStream::writeU32(items[n].save(), file);
    written = written && SaveStream::writeU32(static_cast<std::uint32_t>(mapNumber), file);
    return written ? 1 : 0;
}

int ItemProcess::load(std::FILE* file)
{
    Process::load(file);
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    if (!SaveStream::readU32(version, file) || version != layerVersion)
        return 0;
    if (!SaveStream::readU32(count, file) || count > static_cast<std::uint32_t>(maxItems))
        return 0;
    // The rows are gathered here so that a short record can return before any handle is touched;
    // the count check above keeps n within the array.
    std::uint32_t rows[maxItems] = {};
    for (std::uint32_t n = 0; n < count; ++n) {
        if (!SaveStream::readU32(rows[n], file))
            return 0;
    }
    std::uint32_t map = 0;
    if (!SaveStream::readU32(map, file))
        return 0;

    // Slots past the count are released too: a count of 3 loads slots 0 to 2 and clears 3 to 9,
    // whatever they held before.
    for (int n = 0; n < maxItems; ++n) {
        if (n < static_cast<int>(count))
            items[n].load(rows[n]);
        else
            items[n].release();
    }
    itemCount = static_cast<int>(count);
    mapNumber = static_cast<std::int32_t>(map);
    return 1;
}

// Duplicates are not looked for, so an item added twice takes two entries.
int ItemProcess::addItem(Item* item)
{
    if (itemCount >= maxItems)
        return itemCount;
    items[itemCount] = item;
    return ++itemCount;
}

// Packs the kept handles forwards in place. Removing A from A, B, A, C leaves B, C with kept at 2,
// and slots 2 and 3 are then released so that no stale handle stays behind the count.
int ItemProcess::removeItem(const Item* item)
{
    int kept = 0;
    for (int n = 0; n < itemCount; ++n) {
        if (items[n].get() == item)
            continue;
        if (kept != n)
            items[kept] = items[n];
        ++kept;
    }
    for (int n = kept; n < itemCount; ++n)
        items[n].release();
    itemCount = kept;
    return itemCount;
}

bool ItemProcess::hasItem(const Item* item) const
{
    for (int n = 0; n < itemCount; ++n) {
        if (items[n].get() == item)
            return true;
    }
    return false;
}

void ItemProcess::setMapToCurrent()
{
    mapNumber = currentMapSource ? currentMapSource() : -1;
}

bool ItemProcess::checkItems()
{
    if (kind != ItemProcessKind)
        return true;
    for (int n = 0; n < itemCount; ++n) {
        Item* item = items[n].get();
        if (!item) {
            terminate();
            return false;
        }
        // One flag says what is wanted and the other what was last applied, so the tint function
        // is called only when the two differ.
        if (item->flags() & Item::flagShown) {
            if (hasFlag(FlagHighlightRequested) && !hasFlag(FlagHighlightShown)) {
                tint(item, true);
                flags |= FlagHighlightShown;
            } else if (!hasFlag(FlagHighlightRequested) && hasFlag(FlagHighlightShown)) {
                tint(item, false);
                flags &= ~FlagHighlightShown;
            }
            continue;
        }
        // Outside the fast area (a fast-area entry alone does not count): only a dormant item keeps
        // its process.
        if (item->flags() & Item::flagDormant)
            continue;
        terminate();
        return false;
    }
    return true;
}
