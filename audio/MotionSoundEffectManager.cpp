/*
 * Keeps a linked list of sound registrations, looked up by type and event, and a second list of
 * spent entries for reuse. Both add functions go through add, which updates a matching entry or
 * puts a new one at the head of the active list. When an animation event fires, play looks the
 * entry up and hands its item and names to soundWorld. remove counts registrations down and moves
 * finished entries to the free list, where add takes them first; memory is given back only by
 * clear.
 */
#include "audio/MotionSoundEffectManager.h"

#include "audio/SoundWorld.h"

#include <cstring>

MotionSoundEffectManager* motionSounds = nullptr;

namespace {

void copyName(char (&to)[MotionSoundEntry::NameSize], const char* from)
{
    // Zeroing first and copying at most 63 characters keeps the name terminated: a name of 70
    // characters loses its last 7. A null name becomes the empty string, which play tests for.
    std::memset(to, 0, sizeof to);
    if (from)
        std::strncpy(to, from, MotionSoundEntry::NameSize - 1);
}

int countList(const MotionSoundEntry* entry)
{
    int n = 0;
    for (; entry; entry = entry->next.get())
        ++n;
    return n;
}

// Drops a list without recursing through its links.
void dropList(std::unique_ptr<MotionSoundEntry>& head)
{
    // The move detaches the next entry before the old head is deleted, so each deletion frees one
    // entry and a long list cannot exhaust the stack.
    while (head)
        head = std::move(head->next);
}

} // namespace

MotionSoundEffectManager::MotionSoundEffectManager()
{
    motionSounds = this;
}

MotionSoundEffectManager::~MotionSoundEffectManager()
{
    freeAll();
    // A manager created later may have replaced the pointer, and it must stay published.
    if (motionSounds == this)
        motionSounds = nullptr;
}

const MotionSoundEntry* MotionSoundEffectManager::find(std::int32_t typeKey, std::int32_t eventKey) const
{
    for (const MotionSoundEntry* e = active_.get(); e; e = e->next.get())
        if (e->typeKey == typeKey && e->eventKey == eventKey)
            return e;
    return nullptr;
}

int MotionSoundEffectManager::add(std::int32_t typeKey, std::int32_t owner, const ItemHandle& item, const char* category,
                                  const char* templateName, std::int32_t soundType, std::uint32_t flags,
                                  std::int32_t eventKey)
{
    // The cast is sound because find returns an entry of this object's own active_ list, which is
    // not const here.
    auto* entry = const_cast<MotionSoundEntry*>(find(typeKey, eventKey));
    const bool existed = entry != nullptr;
    if (!existed) {
        std::unique_ptr<MotionSoundEntry> fresh;
        if (free_) {
            fresh = std::move(free_);
            free_ = std::move(fresh->next);
        } else {
            fresh = std::make_unique<MotionSoundEntry>();
        }
        fresh->typeKey = typeKey;
        fresh->eventKey = eventKey;
        // A recycled entry can still carry a count, since remove with owner -1 drops entries
        // whatever their count.
        fresh->useCount = 0;
        fresh->next = std::move(active_);
        active_ = std::move(fresh);
        entry = active_.get();
    }
    // A repeated registration overwrites owner, item, names and flags, so the latest caller's
    // values are the ones play and remove see.
    entry->owner = owner;
    entry->item = item;
    copyName(entry->category, category);
    copyName(entry->templateName, templateName);
    entry->flags = flags;
    entry->soundType = soundType;
    ++entry->useCount;
    // The first registration returns 0, the second 2 and the third 3; 1 is not returned.
    return existed ? entry->useCount : 0;
}

int MotionSoundEffectManager::addTemplateSound(std::int32_t typeKey, std::int32_t owner, const ItemHandle& item,
                                               const char* category, const char* templateName, std::uint32_t flags,
                                               std::int32_t eventKey)
{
    return add(typeKey, owner, item, category, templateName, -1, flags, eventKey);
}

int MotionSoundEffectManager::addCategorySound(std::int32_t typeKey, std::int32_t owner, const ItemHandle& item,
                                               const char* category, std::int32_t soundType, std::uint32_t flags,
                                               std::int32_t eventKey)
{
    return add(typeKey, owner, item, category, nullptr, soundType, flags, eventKey);
}

void MotionSoundEffectManager::play(std::int32_t typeKey, std::int32_t, std::int32_t eventKey)
{
    const MotionSoundEntry* entry = find(typeKey, eventKey);
    // The item may have gone since registration, so the handle is resolved again at each event.
    if (!entry || entry->item.isNull() || !entry->item.get() || !soundWorld)
        return;
    if (!(entry->flags & MotionSoundEntry::FlagOverlap) && soundWorld->itemSoundPlaying(entry->item))
        return;
    soundWorld->playItemCategory(entry->item, entry->category, entry->templateName[0] ? entry->templateName : nullptr,
                                 entry->soundType, (entry->flags & MotionSoundEntry::FlagLoop) != 0);
}

void MotionSoundEffectManager::remove(std::int32_t typeKey, std::int32_t owner)
{
    std::unique_ptr<MotionSoundEntry>* link = &active_;
    while (*link) {
        MotionSoundEntry& entry = **link;
        if (entry.typeKey == typeKey && (owner == -1 || entry.owner == owner)) {
            // With a matching owner, a count of 3 drops to 2 and the entry stays; a count of 1
            // retires it.
            if (owner == -1 || entry.useCount < 2) {
                std::unique_ptr<MotionSoundEntry> dropped = std::move(*link);
                *link = std::move(dropped->next);
                dropped->item.release();
                dropped->next = std::move(free_);
                free_ = std::move(dropped);
                // The link already holds the successor, so advancing here would skip an entry.
                continue;
            }
            --entry.useCount;
        }
        link = &entry.next;
    }
}

void MotionSoundEffectManager::clear()
{
    dropList(active_);
    dropList(free_);
}

void MotionSoundEffectManager::freeAll()
{
    clear();
}

int MotionSoundEffectManager::activeCount() const
{
    return countList(active_.get());
}

int MotionSoundEffectManager::freeCount() const
{
    return countList(free_.get());
}
