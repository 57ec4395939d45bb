#pragma once
// The leaf activities that keep a standing NPC lively with chains of animations: random gestures,
// listening, praying, a scripted gesture from the gesture table, turning to face someone, a
// creature's own idle behaviour and begging from passers-by. Animations are queued through
// pendingAnimation and followed up in onAnimationDone.

#include "npc/ActivityBase.h"

#include <array>
#include <cstdint>

// Animation ids by gesture number (0..120).
extern const std::array<std::int32_t, 121> gestureTable;

class ActivityRandomGestures : public ActivityBase {
public:
    static constexpr int type = 76;
    ActivityRandomGestures();
    explicit ActivityRandomGestures(int npc);
    void update() override;
    void onAnimationDone(std::int32_t anim) override;
    virtual void pickNext(std::int32_t previous);
    std::int32_t nextGesture() const { return words_[1]; }

protected:
    // The activity for the NPC without its first pick (a subclass picks with its own pickNext).
    ActivityRandomGestures(int npc, bool pickFirst);
    // Whether kind 1 (the gesture with a loiter sound) is turned into kind 2: while the body makes
    // a sound, and else four times in five.
    bool silencedKind() const;
    void registerLoiterSound(std::int32_t anim);
};

class ActivityListener : public ActivityRandomGestures {
public:
    static constexpr int type = 33;
    ActivityListener();
    explicit ActivityListener(int npc);
    void pickNext(std::int32_t previous) override;
};

class ActivityPray : public ActivityBase {
public:
    static constexpr int type = 51;
    ActivityPray();
    explicit ActivityPray(int npc);
    void finishUpdate() override;
    void onAnimationDone(std::int32_t anim) override;
    void pickNext(std::int32_t previous);
    std::int32_t loopCount() const { return words_[0]; }

private:
    void start(std::int32_t kind);
};

class ActivityGesture : public ActivityBase {
public:
    static constexpr int type = 100;
    ActivityGesture();
    explicit ActivityGesture(int npc);
    void onAnimationDone(std::int32_t anim) override;
    std::int32_t gesture() const { return words_[1]; }
    bool looping() const { return words_[0] != 0; }
};

class ActivityTurnToFace : public ActivityBase {
public:
    static constexpr int type = 161;
    ActivityTurnToFace();
    explicit ActivityTurnToFace(int npc);
    void update() override;
};

class ActivityCreatureIdle : public ActivityBase {
public:
    static constexpr int type = 162;
    ActivityCreatureIdle();
    explicit ActivityCreatureIdle(int npc);
    void update() override;
    void finishUpdate() override;
};

class ActivityBeg : public ActivityBase {
public:
    static constexpr int type = 52;
    ActivityBeg();
    ActivityBeg(int npc, int person);
    void update() override;
    void finishUpdate() override;
    void onPathFailed() override;
    void onAnimationDone(std::int32_t anim) override;
    std::int32_t begCount() const { return words_[1]; }

private:
    Item* shownPerson() const;
};
