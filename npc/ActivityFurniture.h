#pragma once
// The leaf activities in which an NPC uses a thing of the world: leans on a wall marker, hammers
// at an anvil, reads a book from a shelf and puts it back, touches, takes or puts an item, sits on
// a chair, lies in a bed (or dies in it) and drinks. A thing an NPC leans on, sits or lies on
// carries item flag 0x4000 (taken) until the activity lets go of it, and searches skip taken
// things.

#include "npc/ActivityBase.h"

#include <cstdint>

class ActivityLeanOnWall : public ActivityBase {
public:
    static constexpr int type = 77;
    static constexpr int markerType = 5012;
    ActivityLeanOnWall();
    explicit ActivityLeanOnWall(int npc);
    void update() override;
    void finishUpdate() override;
    void onPathFailed() override;
    void onAnimationDone(std::int32_t anim) override;
    void terminate() override;
};

class ActivityHammerAtAnvil : public ActivityBase {
public:
    static constexpr int type = 37;
    static constexpr int anvilType = 605;
    static constexpr int hammerType = 1386;
    static constexpr int tongsType = 3717;
    ActivityHammerAtAnvil();
    explicit ActivityHammerAtAnvil(int npc);
    void update() override;
    void onPathFailed() override;
    void onAnimationDone(std::int32_t anim) override;

private:
    void queueStrike(std::int32_t anim);
};

class ActivityReadBook : public ActivityBase {
public:
    static constexpr int type = 79;
    static constexpr int heldBookType = 893;
    ActivityReadBook();
    explicit ActivityReadBook(int npc);
    void update() override;
    void finishUpdate() override;
    void onPathFailed() override { phase_ = 5; }
    void onAnimationDone(std::int32_t anim) override;
    void onAnimationMarker(std::int32_t anim, std::int32_t marker) override;
    void terminate() override;
    bool bookTaken() const { return words_[3] != 0; }

private:
    Item* pickBook(Item* excluded) const;
};

class ActivityTouchGetPut : public ActivityBase {
public:
    static constexpr int type = 158;
    ActivityTouchGetPut();
    ActivityTouchGetPut(int npc, int variant);
    void update() override;
    void finishUpdate() override {}
    void onAnimationDone(std::int32_t) override { requestStop(); }
    void onAnimationMarker(std::int32_t anim, std::int32_t marker) override;
};

// Sits on a chair (type 551) or, as ActivitySleepInBed, lies in a bed (546).
class ActivitySitInChair : public ActivityBase {
public:
    static constexpr int type = 182;
    static constexpr int chairType = 551;
    ActivitySitInChair();
    explicit ActivitySitInChair(int npc);
    void update() override;
    void finishUpdate() override;
    void onPathFailed() override { phase_ = 3; }
    void terminate() override;
    bool seated() const { return words_[2] != 0; }

protected:
    ActivitySitInChair(int npc, int thingType);
    // Settles the NPC on the thing: the controller slides halfway to attachment point 133 and the
    // stand-up point is kept.
    void settle(std::int32_t anim, std::int32_t idle);
    void getUp(std::int32_t anim);
    // Phases 0 and 1: the walk to attachment point 133 and the turn with the back to the thing.
    bool approach();
    // The retry pause, then a thing gone (phase 3) or the approach; true when the run is done.
    bool waitOrApproach();
    // Another thing of the kind (phase 3); false when none is left.
    void replaceThing(bool chair);
    Vector3 standPoint() const;
    int thingType_ = chairType;
};

class ActivitySleepInBed : public ActivitySitInChair {
public:
    static constexpr int type = 191;
    static constexpr int bedType = 546;
    ActivitySleepInBed();
    ActivitySleepInBed(int npc, bool dying);
    void update() override;
    void finishUpdate() override;
    // A body still lying gets its box back before it is stood up.
    void terminate() override;
    bool otherSide() const { return words_[7] != 0; }
    bool dying() const { return blockWord(0) != 0; }
    // Whether the present bed lies the other way round (types 559, 560, 561).
    bool isOtherSideBed() const;
};

class ActivityDrink : public ActivityBase {
public:
    static constexpr int type = 192;
    ActivityDrink();
    explicit ActivityDrink(int npc);
    void update() override;
    void finishUpdate() override;
    void onAnimationDone(std::int32_t anim) override;
};
