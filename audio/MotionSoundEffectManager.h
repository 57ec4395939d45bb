#pragma once
// The sounds bound to animation events: per item type and event number, which item plays which
// category (of a named template, or of a type's sound association). Registrations are counted;
// entries are recycled through a free list until shut-down.

#include "world/ItemHandle.h"

#include <cstdint>
#include <memory>

struct MotionSoundEntry {
    static constexpr int NameSize = 64;
    static constexpr std::uint32_t FlagLoop = 0x1;
    static constexpr std::uint32_t FlagOverlap = 0x2;  // plays even while the item already sounds

    std::int32_t typeKey = 0;
    std::int32_t owner = 0;
    std::int32_t eventKey = 0;
    ItemHandle item;
    char category[NameSize] = {};
    char templateName[NameSize] = {};
    std::uint32_t flags = 0;
    std::int32_t soundType = -1;
    std::int32_t useCount = 0;
    std::unique_ptr<MotionSoundEntry> next;
};

class MotionSoundEffectManager {
public:
    MotionSoundEffectManager();
    ~MotionSoundEffectManager();
    MotionSoundEffectManager(const MotionSoundEffectManager&) = delete;
    MotionSoundEffectManager& operator=(const MotionSoundEffectManager&) = delete;

    // 0 for a new entry, else the entry's new use count.
    int addTemplateSound(std::int32_t typeKey, std::int32_t owner, const ItemHandle& item, const char* category,
                         const char* templateName, std::uint32_t flags, std::int32_t eventKey);
    int addCategorySound(std::int32_t typeKey, std::int32_t owner, const ItemHandle& item, const char* category,
                         std::int32_t soundType, std::uint32_t flags, std::int32_t eventKey);
    // An animation's sound marker fired: plays the entry of the type and event on its item, if any.
    void play(std::int32_t typeKey, std::int32_t value, std::int32_t eventKey);
    // Counts down or drops the type's entries of owner (the animation leaving a model); owner -1
    // drops all of them.
    void remove(std::int32_t typeKey, std::int32_t owner);
    // Frees every entry of both lists.
    void clear();
    void freeAll();

    // The active entry of the type and event, or null.
    const MotionSoundEntry* find(std::int32_t typeKey, std::int32_t eventKey) const;
    int activeCount() const;
    int freeCount() const;

private:
    int add(std::int32_t typeKey, std::int32_t owner, const ItemHandle& item, const char* category,
            const char* templateName, std::int32_t soundType, std::uint32_t flags, std::int32_t eventKey);

    std::unique_ptr<MotionSoundEntry> active_;
    std::unique_ptr<MotionSoundEntry> free_;
};

// Published by the constructor; null while none exists.
extern MotionSoundEffectManager* motionSounds;
