/*
 * Each entry is a small state machine driven by update, which gathers frame time and passes whole
 * ticks to step. A sight check made about once a second sets seen; while it is false the entry is
 * armed and has no marker. When seen turns true, the armed entry makes one marker, which shrinks
 * as the countdown runs and is then destroyed. The entry then rests until a later check finds the
 * item out of view. Saving and loading carry the entries, but not the tick remainder or the total.
 */
#include "usecode/HintManager.h"

#include "core/SaveStream.h"
#include "npc/ActivityWorldQueries.h"
#include "scene/Element.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>

HintManager* hintManager = nullptr;

namespace {

constexpr int hintProperty = 83;
constexpr std::uint32_t disappearedFlags = 0x40100;
constexpr std::uint32_t dormantFlag = 0x40000;
constexpr float defaultScale = 20.0f;

bool collisionSight(const Vector3& from, const Vector3& to, const Item* item, const Item* avatar)
{
    const Item* excused[] = {item, avatar, nullptr};
    return isLineClear(from, to, excused, nullptr);
}

// Shared by all managers and never null, because setSightTest puts the default back when given
// null.
HintManager::SightTest sightTest = collisionSight;

// The bytes from the file's position to its end, or -1 when the file cannot tell.
long bytesLeft(std::FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    // load goes on reading from this position, so it has to be restored after the seek to the end.
    std::fseek(file, here, SEEK_SET);
    return end < here ? -1 : end - here;
}

} // namespace

void HintManager::setSightTest(SightTest test)
{
    sightTest = test ? test : collisionSight;
}

HintManager::HintManager()
{
    hintManager = this;
}

HintManager::~HintManager()
{
    clear();
    // A manager constructed later may have taken over the global pointer; it is then left alone.
    if (hintManager == this)
        hintManager = nullptr;
}

void HintManager::destroyMarker(Entry& entry)
{
    // The handle may no longer name an item, in which case only the handle is reset.
    if (Item* marker = entry.marker.get())
        if (UsecodeWorld* world = usecodeWorld())
            world->destroyItem(marker);
    entry.marker = ItemHandle();
}

void HintManager::addItem(Item* item)
{
    // Both flag bits must be set to refuse an item; one of them alone does not.
    if (!item || (item->flags() & disappearedFlags) == disappearedFlags)
        return;
    Entry entry;
    entry.item = item;
    entries_.push_front(std::move(entry));
}

void HintManager::clear()
{
    for (Entry& entry : entries_)
        destroyMarker(entry);
    entries_.clear();
}

bool HintManager::step(Entry& entry, std::uint32_t t, Item* avatar)
{
    UsecodeWorld& world = *usecodeWorld();
    Item* item = entry.item.get();
    // Returning false makes update drop the entry: the item is gone, its hint was cleared, or it
    // is neither shown nor dormant.
    if (!item || world.getProperty(item, hintProperty) == 0 || !(item->flags() & (Item::flagShown | dormantFlag)))
        return false;
    entry.quiet = entry.quiet > t ? entry.quiet - t : 0;
    // A new entry starts at 0 and is checked on its first tick. With ticks of 100 ms the timer
    // then needs ten ticks to fall from 1000 to 0, and the eleventh checks again.
    if (entry.checkTimer < t) {
        entry.checkTimer = checkIntervalMs;
        const bool shown = world.isShown(item);
        const Vector3 from = shown ? world.modelPosition(item) : Vector3::fromPosition(world.position(item));
        // Seen: the player sees the model (not only loaded, which holds behind the camera too) and
        // nothing stands between it and the avatar.
        entry.seen = world.isModelShown(item) && avatar && sightTest(from, world.boundsCentre(avatar), item, avatar);
    } else {
        entry.checkTimer -= t;
    }
    // Out of view the marker goes at once and the full life is restored, so the next sighting
    // starts afresh.
    if (!entry.seen) {
        entry.armed = true;
        entry.countdown = markerLifeMs;
        destroyMarker(entry);
        return true;
    }
    if (entry.armed && !entry.marker.get()) {
        // Cleared before the marker is made, so a failed creation is not tried again until the
        // item has been out of view.
        entry.armed = false;
        WorldPoint at = world.position(item);
        entry.scale = defaultScale;
        // seen can be left from an earlier check, so the item may have lost its model since; the
        // item position and default scale then serve.
        if (world.isShown(item)) {
            at = WorldPoint(world.boundsCentre(item));
            // A model radius of 30 gives a scale of 20.
            if (const Element* model = world.element(item))
                entry.scale = model->radius * 2.0f / 3.0f;
        }
        if (Item* marker = world.createItem(markerType, at, Quaternion(), 0)) {
            entry.marker = marker;
            world.setScale(marker, Vector3(entry.scale, entry.scale, entry.scale), true);
            world.playNamedSound(marker, "Attack", "Appear Disappear");
        }
    }
    // A marker made just above is already shrunk in the same tick.
    if (Item* marker = entry.marker.get()) {
        if (entry.countdown < t) {
            entry.countdown = 0;
            destroyMarker(entry);
        } else {
            entry.countdown -= t;
            // The square makes the shrinking quick at first and slow at the end: with 600 ms left
            // f is 0.4, so a scale of 20 becomes 3.2.
            const float f = static_cast<float>(entry.countdown) / static_cast<float>(markerLifeMs);
            const float s = f * f * entry.scale;
            world.setScale(marker, Vector3(s, s, s), true);
        }
    }
    return true;
}

void HintManager::update()
{
    UsecodeWorld* world = usecodeWorld();
    if (entries_.empty() || !world)
        return;
    const std::uint32_t frame = world->frameStep();
    accumulator_ += frame;
    total_ += frame;
    if (accumulator_ < tickMs)
        return;
    // 250 ms gathered gives a single step of 200 and leaves 50 for the next frame.
    const std::uint32_t t = accumulator_ / tickMs * tickMs;
    accumulator_ -= t;
    Item* avatar = world->avatar();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (step(*it, t, avatar)) {
            ++it;
            continue;
        }
        // The marker goes while the entry still holds the handle to it.
        destroyMarker(*it);
        it = entries_.erase(it);
    }
}

bool HintManager::save(std::FILE* file)
{
    bool ok = SaveStream::writeU32(recordVersion, file)
        && SaveStream::writeU32(static_cast<std::uint32_t>(entries_.size()), file);
    // Eight words and four reserved ones make the 48 bytes of entryBytes; a change here needs the
    // same change in load and in that constant.
    for (const Entry& e : entries_) {
        ok = ok && SaveStream::writeU32(e.item.save(), file) && SaveStream::writeU32(e.marker.save(), file)
            && SaveStream::writeU32(e.armed ? 1 : 0, file) && SaveStream::writeU32(e.countdown, file)
            && SaveStream::writeF32(e.scale, file) && SaveStream::writeU32(e.quiet, file)
            && SaveStream::writeU32(e.checkTimer, file) && SaveStream::writeU32(e.seen ? 1 : 0, file);
        for (int n = 0; n < 4 && ok; ++n)
            ok = SaveStream::writeU32(0, file);
    }
    for (int n = 0; n < 4 && ok; ++n)
        ok = SaveStream::writeU32(0, file);
    return ok;
}

bool HintManager::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    if (!SaveStream::readU32(version, file) || version != recordVersion || !SaveStream::readU32(count, file))
        return false;
    const long left = file ? bytesLeft(file) : -1;
    // Three entries need 3 x 48 + 16 = 160 bytes. The product is taken in 64 bits so that a huge
    // count cannot wrap. When the file cannot tell its length, the short reads below refuse the
    // record instead.
    if (left >= 0 && static_cast<std::uint64_t>(count) * entryBytes + 16 > static_cast<std::uint64_t>(left))
        return false;
    std::uint32_t skipped = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        std::uint32_t fields[8] = {};
        for (int f = 0; f < 8; ++f)
            if (!SaveStream::readU32(fields[f], file))
                return false;
        for (int r = 0; r < 4; ++r)
            if (!SaveStream::readU32(skipped, file))
                return false;
        // Rows are checked before the handles take them, so a number outside the table never
        // reaches ItemHandle::load.
        if (fields[0] >= ItemHandleTable::getRowCount() || fields[1] >= ItemHandleTable::getRowCount())
            return false;
        Entry entry;
        entry.item.load(fields[0]);
        entry.marker.load(fields[1]);
        entry.armed = fields[2] != 0;
        entry.countdown = fields[3];
        // The scale was read as a raw word, so its bits are copied, not converted; infinities and
        // NaN are refused below.
        std::memcpy(&entry.scale, &fields[4], sizeof entry.scale);
        entry.quiet = fields[5];
        entry.checkTimer = fields[6];
        entry.seen = fields[7] != 0;
        if (!std::isfinite(entry.scale))
            return false;
        entries_.push_front(std::move(entry));
    }
    for (int r = 0; r < 4; ++r)
        if (!SaveStream::readU32(skipped, file))
            return false;
    return true;
}
