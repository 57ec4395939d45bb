#pragma once
// The fixed table of 37 persistent callbacks (entry 0 empty). Animation requests, movers, movement
// controllers and question boxes keep a callback as its index, so that a saved game finds the
// function again: it is looked up from the index whenever a request is applied or a record is
// loaded. Each owner fills its entries at start-up, in the role its callers call it in.

#include <cstdint>

class ItemHandle;
class Process;

// Marker roles (contact, loop, event) receive (animation id, value, item, first, second): the
// value is the marker's time for a loop, its parameter otherwise. The AnimEnd role receives
// (animation id, first, item, second, 0).
using FrameCallback = void (*)(std::int32_t animationId, std::int32_t value, const ItemHandle& item,
                               std::int32_t first, std::int32_t second);

struct FrameCallbackEntry {
    // Called from animation markers and at the end of an animation.
    FrameCallback animation = nullptr;
    // A mover ended: status 1 finished or blocked, 0 gone or terminated from outside.
    void (*moverFinished)(Process* mover, int status, int a, int b) = nullptr;
    // A mover made a step.
    void (*moverStep)(Process* mover, int a, int b) = nullptr;
    // A question box closed: 1 yes, 0 no.
    void (*answer)(int result) = nullptr;
    // A walk's per-frame question (the walker's NPC number and the NPC the walk follows, -1 for
    // a walk to a point): false ends the walk as a success.
    bool (*walkStep)(int npc, int targetNpc) = nullptr;
    // A walk ended: the walker's item.
    void (*walkDone)(const ItemHandle& walker) = nullptr;
};

class FrameCallbackTable {
public:
    static constexpr int size = 37;

    // The entry at index; an empty one for 0 and indexes outside the table.
    static const FrameCallbackEntry& get(int index);
    // Ignored for 0 and indexes outside the table.
    static void set(int index, const FrameCallbackEntry& entry);
    // An entry's animation function; null for entry 0 and indexes outside the table.
    static FrameCallback animation(int index) { return get(index).animation; }
    // Sets an entry's animation function; refused (false) for entry 0 and indexes outside the table.
    static bool setAnimation(int index, FrameCallback callback);

    // An entry that can hold a function.
    static bool isValid(int index) { return index > 0 && index < size; }
    // An index a record may store: 0 (none) or an entry.
    static bool isValidIndex(int index) { return index >= 0 && index < size; }
};
