#pragma once
// Items carrying a hint (property 83 not 0) draw attention: each time such an item comes into
// view from the avatar, a marker item (type 5244) appears at it with a sound and shrinks away
// within 1500 ms; it shows again only after the item has been out of view. One entry per hinted
// item, newest first; the update runs its timers in whole 100 ms ticks and keeps the remainder.
//
// Save record: u32 version 3, u32 entry count n, n x (u32 item row, u32 marker row, u32 armed, u32
// countdown ms, f32 scale, u32 quiet ms, u32 check timer ms, u32 seen, 16 reserved bytes), 16
// reserved bytes. A load puts each entry at the head, so the order is reversed.

#include "core/Vector3.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <cstdio>
#include <list>

class Item;

class HintManager {
public:
    static constexpr std::uint32_t recordVersion = 3;
    // Bytes of one saved entry.
    static constexpr std::uint32_t entryBytes = 48;
    static constexpr int markerType = 5244;
    static constexpr std::uint32_t markerLifeMs = 1500;
    static constexpr std::uint32_t checkIntervalMs = 1000;
    static constexpr std::uint32_t tickMs = 100;

    struct Entry {
        ItemHandle item;
        ItemHandle marker;
        bool armed = true;
        std::uint32_t countdown = markerLifeMs;
        float scale = 20.0f;
        std::uint32_t quiet = 0;
        std::uint32_t checkTimer = 0;
        bool seen = false;
    };

    // Whether the segment from the item to the avatar crosses nothing but those two; the default
    // asks the collision world.
    using SightTest = bool (*)(const Vector3& from, const Vector3& to, const Item* item, const Item* avatar);
    static void setSightTest(SightTest test);

    HintManager();
    // Deletes every entry (their markers destroyed).
    ~HintManager();
    HintManager(const HintManager&) = delete;
    HintManager& operator=(const HintManager&) = delete;

    // Adds an armed entry at the head; nothing for a disappeared item (flags 0x40000 and 0x100).
    void addItem(Item* item);
    // Deletes every entry, destroying the markers shown.
    void clear();
    // The per-frame step over the frame's game time.
    void update();
    bool save(std::FILE* file);
    // False for another version, a count beyond the bytes left, a short record or a row outside
    // the handle table; the entries read so far stay.
    bool load(std::FILE* file);

    const std::list<Entry>& entries() const { return entries_; }
    std::uint32_t total() const { return total_; }

private:
    // Steps one entry by t ms; false when the entry is to go.
    bool step(Entry& entry, std::uint32_t t, Item* avatar);
    static void destroyMarker(Entry& entry);

    std::list<Entry> entries_;
    std::uint32_t accumulator_ = 0;
    std::uint32_t total_ = 0;
};

// Published by the constructor; null while none exists.
extern HintManager* hintManager;
