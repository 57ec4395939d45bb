#pragma once
// The particle system: one process (procType 104) that owns every live particle in a table of 1024
// slots and an overflow list, steps them all in ticks of 66 ms of world time (at most one tick a
// frame), collects the descriptions nothing refers to, and saves and loads every particle with the
// game. Its table, lists and clock are global: one set for the program, made by initStatics and
// freed by freeAll.

#include "world/ItemProcess.h"

#include <cstdint>
#include <cstdio>

class PoofEmitter;
class PoofEmitterDesc;

class Poof : public ItemProcess {
public:
    static constexpr int ProcType = 104;
    static constexpr std::uint32_t RecordVersion = 5;
    static constexpr int TableSize = 1024;
    static constexpr std::uint32_t TickMs = 66;
    // Children started inside one start, deeper than this, are not made.
    static constexpr int MaxStartDepth = 32;
    // The run mask: it runs in normal play and while time is stopped (global mask 64).
    static constexpr std::uint32_t RunMask = 63 | 64;

    // Without initStatics: the process factory's constructor; load sets the statics up.
    Poof();
    ~Poof() override;

    // The game's particle system: a new process with its statics set up.
    static Poof* create();
    // Makes the clock and statistics when missing, empties the table and overflow list (the caller
    // has freed their records) and resolves the spell sounds and bones.
    static void initStatics();
    // True once initStatics ran and until freeAll.
    static bool exists();

    void run() override;
    void terminate() override;
    // The item-process record, then the particle record.
    int save(std::FILE* file) override;
    // Answers 0 for a refused record (a version above 5 or equal to 1, a count, index or array
    // index out of range, a node graph whose birth or attached children lead back to a node).
    // The clock goes on from the time the record holds.
    int load(std::FILE* file) override;
    // Re-hangs the loaded particles and steps once without time passing: the frame that was saved
    // has stepped them already.
    void postLoad() override;

    // Steps 1 and 2 of the run: collection, then at most one update, the frame's step of world
    // time added to the clock (elapsedMs of it with the second form).
    static void step();
    static void step(std::uint32_t elapsedMs);
    // Stops and frees every particle and description; the clock and statistics go too.
    static void freeAll();
    // Re-hangs every bone-hung particle after a map change.
    static void reattachAll();
    // Stops every active particle of the effect; with immediately, then steps twice at once.
    static bool stopEffect(int effectId, bool immediately);
    // Stops every active particle whose description's source item is the item.
    static bool stopEffectsOnItem(ItemHandle item);
    static bool stopEffectsOnBone(std::int32_t bone, ItemHandle item);
    // The active particle whose own item is the item, or null.
    static PoofEmitter* findEmitterOfItem(ItemHandle item);

    // lastEffectId + 1, wrapped to 1.
    static int newEffectId();
    // A top-level particle from the node; null only before the system exists.
    static PoofEmitter* startEffect(PoofEmitterDesc* node);
    // A child of parent; null when the table is full and the description is not essential, or the
    // start is nested too deep.
    static PoofEmitter* spawn(PoofEmitterDesc* node, PoofEmitter* parent, bool attached);

    // The particle generator: one 16-bit state, 1 at program start, never saved.
    static void seedRandom(std::uint16_t state);
    static float randomUnit();                      // [-1, 1)
    static float randomSigned(float a);             // u x a
    static float randomSignedInt(int n);            // u x n
    static float randomBetween(float lo, float hi); // lo + (hi - lo)(u + 1)/2
    static float randomBetweenInt(int lo, int hi);

    // Inspection.
    static int activeCount();
    static int tableCount();
    static int overflowCount();
    static std::uint32_t accumulatedMs();
    static PoofEmitter* tableSlot(int index);
    static bool touchItems();
    static void setTouchItems(bool on);
    static bool flushing();
    static int descriptionCount(); // particle and emitter descriptions, forces and references

    // Counts an emitter's active flag change.
    static void countActive(int delta);
};

// The one particle system process, or null.
extern Poof* poof;
