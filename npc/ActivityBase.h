#pragma once
// A leaf activity: one concrete thing an NPC does (walk somewhere, lean on a wall, play gestures),
// bound to the NPC's body item and made by the NPC's master activity. The base run step ends the
// activity when the body goes, counts the leaf's time (NPCRecord::leafActivityTimer, ms; -1
// unlimited), pauses the controller of a hidden body near the avatar, waits while the NPC moves,
// starts queued animations and checks walk arrivals, then calls update; once winding down it calls
// finishUpdate for at most graceTime ms. Subclasses keep their state in the eight words and the
// 256-byte block, which are saved as they are.
//
// Saved layer, after the ItemProcess record: version 4, 396 bytes (see save).

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <array>
#include <cstdint>
#include <cstring>

class NPCRecord;
class QOMovementCon;
class QOAnimCon;

class ActivityBase : public ItemProcess {
public:
    static constexpr int type = 15;
    static constexpr std::uint32_t recordVersion = 4;
    static constexpr int recordSize = 396;
    static constexpr int blockSize = 256;
    static constexpr int wordCount = 8;
    // Frame callback entries: the marker callback (event 999: the animation is done) and the
    // end callback.
    static constexpr int animationCallback = 20;
    static constexpr int emptyCallback = 21;
    static constexpr std::int32_t doneEvent = 999;
    static constexpr std::int32_t defaultGraceTime = 20000;
    static constexpr float activityStepHeight = 15.0f;
    static constexpr std::uint32_t stepAbility = 0x4000;
    // The squared horizontal distance (and height difference) from the avatar within which a
    // hidden body's controller is paused.
    static constexpr float pauseDistanceSquared = 250000.0f;
    static constexpr float pauseHeight = 500.0f;

    // For the save-game factory.
    ActivityBase();
    explicit ActivityBase(int npc);
    ~ActivityBase() override;

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    // 0 for a refused ItemProcess record, another version, a short record or an NPC outside the
    // table.
    int load(std::FILE* file) override;
    void postLoad() override;

    // Every idle frame while not winding down; the base (a plain standing leaf) does nothing.
    virtual void update() {}
    // Every idle frame while winding down; the base ends the activity at once.
    virtual void finishUpdate() { fail(); }
    // A walk ended short of its goal; the base does nothing.
    virtual void onPathFailed() {}
    // An animation started by playAnimation ended; the base does nothing.
    virtual void onAnimationDone(std::int32_t) {}
    virtual void faceToward(const Vector3& point, float headingOffset, float tolerance);
    // Any other frame event of that animation; the base does nothing.
    virtual void onAnimationMarker(std::int32_t, std::int32_t) {}
    virtual bool isNpcItemValid() const;
    virtual void requestStop() { stopRequested_ = 1; }

    // A found-path walk to (x, y): the arrival is checked at the next idle run.
    void startWalkTo(std::int32_t x, std::int32_t y, float radius, std::uint32_t flags);
    // Starts the animation with this activity's frame callbacks; idleAnim -1 makes it the idle
    // animation until restoreIdleAnimation. False (currentAnimation -1) when refused.
    bool playAnimation(std::int32_t anim, std::int32_t blendMs, std::int32_t extra, std::int32_t idleAnim);
    void restoreIdleAnimation();
    // The signed turn (radians, -pi..pi) that would face the point.
    float angleTo(const Vector3& point, float headingOffset) const;
    bool isActiveHere() const;
    bool isWindingDown() const;

    // Entries 20 and 21 of the frame callback table.
    static void registerCallbacks();
    static void onFrameEvent(std::int32_t anim, std::int32_t code, const ItemHandle& item, std::int32_t pid,
                             std::int32_t second);
    // Entry 21, called as an activity's animation leaves its controller: it ends nothing and
    // leaves the body's handle as it was.
    static void onAnimationEnd(std::int32_t anim, std::int32_t pid, const ItemHandle& item, std::int32_t second,
                               std::int32_t);

    int npcIndex() const { return npcIndex_; }
    NPCRecord* record() const { return npcRecord_; }
    Item* body() const { return npcItem_.get(); }
    QOMovementCon* controller() const { return moveCon_; }
    std::int32_t phase() const { return phase_; }
    bool windingDown() const { return windingDown_ != 0; }
    std::int32_t graceTime() const { return graceTime_; }
    std::int32_t pendingAnimation() const { return pendingAnimation_; }
    std::int32_t currentAnimation() const { return currentAnimation_; }
    bool stopRequested() const { return stopRequested_ != 0; }
    std::int32_t startActivityType() const { return startActivityType_; }
    const ItemHandle& target() const { return targetItem_; }
    std::int32_t word(int i) const { return words_[static_cast<std::size_t>(i)]; }

protected:
    // Words of the subclass block (0..63).
    std::int32_t blockWord(int i) const
    {
        std::int32_t v = 0;
        std::memcpy(&v, block_.data() + 4 * i, 4);
        return v;
    }
    void setBlockWord(int i, std::int32_t v) { std::memcpy(block_.data() + 4 * i, &v, 4); }
    // The body item's movement controller and animation controller, or null.
    QOMovementCon* fetchController() const;
    QOAnimCon* animController() const;
    // The heading (radians) from the NPC to the point, turned by headingOffset.
    float headingTo(const Vector3& point, float headingOffset) const;
    // The record's position as floats.
    Vector3 recordPosition() const;
    std::uint32_t frameMs() const;

    std::int32_t npcIndex_ = -1;
    std::int32_t startActivityType_ = 0;
    std::int32_t arriveCheckPending_ = 0;
    std::int32_t targetX_ = 0;
    std::int32_t targetY_ = 0;
    float arriveRadius_ = 0.0f;
    std::int32_t pathOption1_ = 1;
    std::int32_t pathOption2_ = 30;
    NPCRecord* npcRecord_ = nullptr;
    ItemHandle npcItem_;
    QOMovementCon* moveCon_ = nullptr;
    std::int32_t reserved_ = 0;
    std::int32_t phase_ = 0;
    std::int32_t windingDown_ = 0;
    std::int32_t graceTime_ = defaultGraceTime;
    std::array<std::int32_t, wordCount> words_{};
    ItemHandle targetItem_;
    std::array<std::uint8_t, blockSize> block_{};
    std::int32_t pendingAnimation_ = -1;
    std::int32_t currentAnimation_ = -1;
    float animationSpeed_ = 1.0f;
    std::int32_t savedIdleAnimation_ = -1;
    std::int32_t restoreIdle_ = 0;
    std::int32_t stopRequested_ = 0;
    std::int32_t releaseHandsAtEnd_ = 0;
    float savedStepHeight_ = 0.0f;

private:
    bool ended_ = false;
};
