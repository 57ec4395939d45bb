#pragma once
// The master activities, one class driven by its row of the master table (found by activity type,
// or by procType and the saved starting type on load):
// - Single: one leaf made again whenever the last ended, with the master's time (Stand, Loiter,
//   Wander, Patrol, Pace, Praying, Listener, TurnToFace, CreatureIdle, SitInChair, SleepInBed,
//   RandomGestures, PausingPatrol, PatrolNoLoiter, Dying, ShipPatrol).
// - OneShot: one leaf, then the master ends (Gesture, TouchGetPutItem).
// - Alternating: two leaves in turn with their own random times (Blacksmith, ShopKeeper, Drink).
// - Beggar: loiters, gestures and leans on walls, and begs from a person who comes within 640.
// - HumanoidLoiter: loiters, gestures, leans, sits, sleeps and walks to markers, and looks about.
// State beyond lastPick lives in words of the subclass block.

#include "npc/ActivityCoordinator.h"

#include <cstdint>

class ActivityBase;

struct MasterRow {
    enum Kind : std::uint8_t { Single, OneShot, Alternating, Beggar, HumanoidLoiter };
    using LeafMaker = ActivityBase* (*)(int npc, int variant);
    struct Turn {
        LeafMaker makeLeaf = nullptr;
        std::int32_t minMs = 0;
        std::int32_t maxMs = 0;
    };

    std::uint16_t activityType = 0;
    const char* className = nullptr;
    std::int32_t procType = 0;
    Kind kind = Single;
    std::int32_t variant = 0;
    LeafMaker makeLeaf = nullptr;
    // Alternating masters: the leaves of picks 0 and 1, the first lastPick and hands emptied at
    // the end.
    Turn turns[2] = {};
    std::int32_t firstPick = -1;
    bool releaseHands = false;
};

class MasterActivity : public ActivityCoordinator {
public:
    // For the save-game factory: the row of procType (load settles variants by the saved type).
    explicit MasterActivity(std::int32_t procType);
    MasterActivity(int npc, const MasterRow& row);

    void startNext() override;
    void childRunning() override;
    int load(std::FILE* file) override;

    const MasterRow* row() const { return row_; }
    // Beggar: the NPC to beg from next (-1 none) and the one last begged from.
    std::int32_t beggee() const { return blockWord(2); }
    std::int32_t lastBeggee() const { return blockWord(3); }

    static const MasterRow* rowForType(int activityType);
    static const MasterRow* rowForProcType(std::int32_t procType);

private:
    void applyRow(const MasterRow* row);
    // The leaves both idle masters share: loiter (0), gestures (1) or lean on a wall (2).
    void startIdleLeaf(std::int32_t state, std::int32_t loiterMin, std::int32_t loiterMax, std::int32_t gestureMax);
    void startBeggarLeaf();
    void beggarChildRunning();
    void startHumanoidLeaf();
    void humanoidChildRunning();

    const MasterRow* row_ = nullptr;
};
