#pragma once
// Keyed groups of short-lived items (marks, trails, debris): a group has a lifetime and an age
// step; its items are aged by the game time that passes (property 32, ageStep per 64 ms) and
// destroyed when older than the lifetime. A group whose items are all gone is removed.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "world/ItemHandle.h"

class ItemGroupRegistry {
public:
    static constexpr int AgeProperty = 32;
    static constexpr std::uint32_t GroupItemFlags = 0x1400; // transient and hidden
    static constexpr std::uint32_t GroupElementFlag = 0x40000;

    struct Group {
        std::list<ItemHandle> items; // newest first
        std::int32_t lifetime = 0;
        std::int32_t ageStep = 0;
        std::int32_t itemFlags = 0;
        std::int32_t key = 0;
        std::int32_t timeRemainder = 0; // 0..63 game ms not yet turned into age

        // Creates an item of the type at the pose with the group's flags, its age and scale, and
        // puts it at the head of the list.
        void addItem(int type, const WorldPoint& position, const Quaternion& orientation, const Vector3& scale,
                     std::int32_t startAge);
        // Ages every item by the step; true when the list is then empty.
        bool age(std::uint32_t stepMs);
    };

    ItemGroupRegistry();
    ~ItemGroupRegistry();
    ItemGroupRegistry(const ItemGroupRegistry&) = delete;
    ItemGroupRegistry& operator=(const ItemGroupRegistry&) = delete;

    // A new empty group at the head of the list; its key.
    std::int32_t createGroup(std::int32_t ageStep, std::int32_t lifetime, std::int32_t itemFlags);
    Group* findGroup(std::int32_t key);
    void spawnAtPose(std::int32_t key, int type, const WorldPoint& position, const Quaternion& orientation,
                     const Vector3& scale, std::int32_t startAge);
    // An item of the handle item's type at its place; with trail, evenly spaced copies first fill the
    // gap from the group's newest item when it lies farther than that item's element is long.
    void spawnAtItem(std::int32_t key, ItemHandle item, const Vector3& scale, std::int32_t startAge, bool trail);
    void spawnAt(std::int32_t key, ItemHandle item, int type, const Vector3& scale, std::int32_t startAge, bool trail);
    // An item of the handle item's type at its position, orientation and scale.
    void spawnCopy(std::int32_t key, ItemHandle item, std::int32_t startAge);
    // Ages every group by the frame's world step (0 while time is stopped) and removes the empty ones.
    void update(std::uint32_t stepMs);

    const std::list<Group>& groups() const { return groups_; }

    // The points of a trail from the newest item at from toward to for items size units long:
    // none unless 1 <= size < the distance; else distance / size points, each a whole step
    // (truncated) further from from.
    static std::vector<WorldPoint> trailPoints(const WorldPoint& from, const WorldPoint& to, float size);

private:
    std::int32_t nextKey_ = 0;
    std::list<Group> groups_; // newest first
};

// Published by the constructor; null while none exists.
extern ItemGroupRegistry* itemGroupRegistry;
