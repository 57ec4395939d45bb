#pragma once
// What the dungeon monsters share on the plain combatant: the system tick their waits run on,
// clips played on the model with the contact and end callbacks, waits that run out, the game's
// hooks for thrown and spat things, and waits kept in records as the time still to run (so that
// a game loaded in a later run of the program resumes them).

#include "npc/Combatant.h"

#include <cstdint>
#include <cstdio>

class Item;
class ItemHandle;

// What a sweep of a thrown item's body met.
struct MonsterSweep {
    bool hit = false;
    Vector3 reached;                // where the body got
    Item* item = nullptr;           // the item met, or null
    std::uint32_t surfaceFlags = 0; // the contact surface's flags (0x100: plants grow there)
};

// The game's side of the monsters; a missing hook does nothing (a missing sweep meets nothing).
struct MonsterWorld {
    // Sweeps the item's body from..to with margin 1.0.
    MonsterSweep (*sweep)(const ItemHandle& body, const Vector3& from, const Vector3& to) = nullptr;
    // Shakes the game camera (amplitudes, steps).
    void (*tremor)(float rise, float fall, int steps) = nullptr;
    // Hangs a copy of the source item's model, scaled, at the named node of the body's model;
    // answers the attached instance number, 0 when nothing was attached.
    std::uint32_t (*attachLook)(Item* body, Item* source, int node, float scale) = nullptr;
    // Takes the instance off the body's model and deletes it; its world position goes to at.
    // False when the model has no such instance.
    bool (*detachLook)(Item* body, std::uint32_t instance, Vector3& at) = nullptr;
    // The world position of the named node of the body's model; false without it.
    bool (*nodePosition)(Item* body, int node, Vector3& at) = nullptr;
    // Whether the point lies in the fast area of the current map.
    bool (*inFastArea)(const Vector3& point) = nullptr;

    static MonsterWorld& get();
};

class MonsterCombatant : public Combatant {
public:
    static constexpr int ContactCallback = 13;
    static constexpr int EndCallback = 15;

    explicit MonsterCombatant(int npc);

    // Milliseconds of the system tick count; replaceable for tests.
    static inline std::uint32_t (*tickCount)() = nullptr;
    static std::uint32_t now();

    // Plays the clip on the shown body's own controller (start frame 0, both channels locked,
    // contact and end callbacks); false without a shown body, a controller or a clip.
    bool play(int animation, float speed = 1.0f, int blendMs = 150);
    // Sets the model controller's idle clip.
    void setIdle(int animation);
    // Sets or clears bits of the body item's flag word.
    void setItemFlags(std::uint32_t bits, bool on);
    bool itemHas(std::uint32_t bits) const;
    // The chosen target's body item, or null.
    Item* targetItem() const;
    // The body's position from the item (0 without one).
    static Vector3 itemPosition(const Item& item);
    // Destroys the item on the current map and lets the handle go.
    static void destroyItem(ItemHandle& handle);

    // What a thing this monster threw or spat met on its way from..to. It leaves from inside or at
    // the edge of the thrower's body, so it is made without its solid bit (a solid item made
    // there shoves the thrower aside, or is refused) and passes through that body: while not solid
    // it meets nothing, and on meeting the thrower's body it loses the bit again.
    MonsterSweep sweepOwnMissile(const ItemHandle& missile, const Vector3& from, const Vector3& to) const;
    // After the missile moved to at: it takes its solid bit once clear of the thrower's body by
    // clearance (its own size) or more.
    void ownMissileMoved(const ItemHandle& missile, const Vector3& at, float clearance) const;

    // A wait of length ms from start: true (and done set, the length zeroed) once it has run out.
    static bool waitRunsOut(std::uint8_t& done, std::uint32_t start, std::uint32_t& length);
    // A wait's start kept as the time still to run, and back.
    static std::uint32_t remainingOf(std::uint32_t start, std::uint32_t length);
    static std::uint32_t startFromRemaining(std::uint32_t remaining, std::uint32_t length);

    // The moves of the creatures that close in on a foe and back off again, numbered alike:
    // 0 idle (hover), 1 move on, 2 close in, 3 strike, 4 back off, 5 dead.
    enum Closing : std::int32_t { Rest = 0, MoveOn = 1, Close = 2, Strike = 3, Retreat = 4, Down = 5 };
    // The next move from the current one: near and sees strike; the middle range closes in, the far
    // one moves on (or, moving on already, backs off half the time); a strike goes on three times
    // in four while near and seen, else backs off (or moves on when strikeBacksOff is false). An
    // unknown move logs badState and keeps the last decision.
    static std::int32_t closingDecision(std::int32_t current, std::int32_t last, bool near, bool sees, bool inMid,
                                        bool inFar, bool strikeBacksOff, const char* badState);

protected:
    // A wait of random(low, high) ms from now.
    void waitFor(std::uint8_t& done, std::uint32_t& start, std::uint32_t& length, int low, int high);
    // Walks after the target (when there is one) / steps back; either clears moveDone.
    void closeOnTarget(std::uint8_t& moveDone);
    void stepBack(std::uint8_t& moveDone);
    // The controller is turning.
    bool turning() const;

    template <typename T> static bool put(std::FILE* stream, const T& value);
    template <typename T> static bool get(std::FILE* stream, T& value);
};
