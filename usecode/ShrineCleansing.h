#pragma once
// The cleansing sequence at a virtue shrine (a talking item tagged 65528 to 65535): the avatar
// walks to the shrine's marker, turns to the shrine and kneels; the shrine speaks with entry state
// 100 and answers on its item (flag 0x4000 the mantra was accepted, 0x8000 refused). A refusal
// raises the avatar and gives play back; an acceptance calms the storm, lets the virtue flow from
// the rune and the second piece into the shrine, plays the cleansing gesture (animation 423, whose
// markers 1 and 2 show the avatar's effect and restore the shrine), and the shrine speaks again
// with entry state 101. The avatar's animations report through frame callback 19.
//
// A refused animation request sends no callback: after AnimationWaitMs of game time the sequence
// takes the stage the callback would have set (noted once). A shrine talk that ends without
// answering counts as a refusal (and as the end of the closing talk) and releases the scripted
// camera's hold. Never saved: it holds the avatar from its start, which keeps the game from saving.
// With Q7_LOG every new stage logs "ritual: shrine stage <s>".

#include "core/WorldPoint.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>
#include <vector>

class Item;

class ShrineCleansing : public ItemProcess {
public:
    static constexpr std::int32_t FirstEntry = 100;
    static constexpr std::int32_t LastEntry = 101;
    static constexpr std::uint32_t MantraAccepted = 0x4000;
    static constexpr std::uint32_t TurnOver = 0x8000;
    static constexpr int AnimationCallback = 19;
    // The animation-end kind of shrineAnimationEvent.
    static constexpr std::int32_t AnimationEnded = 999;
    // Arguments: play again while repeating, and ignore.
    static constexpr std::int32_t RepeatArgument = 0xFFFF;
    static constexpr std::int32_t IgnoreArgument = 0xFFFE;
    static constexpr std::uint32_t AnimationWaitMs = 10000;
    static constexpr float SearchRadius = 1280.0f;
    static constexpr float CalmStormScale = 0.3f;
    static constexpr std::uint32_t CalmStormMs = 6000;

    explicit ShrineCleansing(Item* shrine);
    ~ShrineCleansing() override;

    void run() override;

    // Frame callback 19: an animation of the avatar ended (kind 999) or passed a marker (kind 1 or
    // 2 of animation 423); process is the sequence's pid.
    static void animationEvent(std::int32_t animation, std::int32_t kind, std::int32_t process, std::int32_t argument);
    // Installs entry 19 of the frame callback table.
    static void registerCallback();

    std::int32_t stage() const { return stage_; }
    std::int32_t virtue() const { return virtue_; }
    std::int32_t currentAnimation() const { return currentAnimation_; }
    const ItemHandle& rune() const { return rune_; }
    const ItemHandle& secondPiece() const { return secondPiece_; }

private:
    void logStage();
    // A callback's stage: taken now while the sequence waits (-1 or 4), else queued.
    void callbackStage(std::int32_t stage);
    // Takes the stages of the gesture's markers up to this one (1 or 2) not taken yet, in order.
    void reachGestureMarker(std::int32_t marker);
    bool avatarReady() const;
    // Requests the animation with callback 19 (argument g); idle -1 keeps the idle animation.
    void play(std::int32_t animation, std::int32_t argument, std::int32_t idle = -1, float speed = 1.0f);
    void waitForRefusedAnimation();
    bool talkRuns() const;
    void stage0(Item* shrine);
    void turnToShrine(Item* shrine);
    void answerOfFirstTalk(Item* shrine);
    void restoreStaging();
    void replaceScriptedCamera();
    void restoreShrineParts(Item* shrine);
    void closingTalk(Item* shrine);
    void finish(Item* shrine);
    void stepFade();

    std::int32_t stage_ = 0;
    // Stages that callbacks set while an earlier one had not run yet (one long frame passing the
    // gesture's markers and end), taken in order once the sequence waits again.
    std::vector<std::int32_t> queuedStages_;
    ItemHandle shrine_;
    ItemHandle rune_;
    ItemHandle secondPiece_;
    ItemHandle effectItem_;
    ItemHandle corruptPiece_;
    ItemHandle restoredBase_;
    ItemHandle restoredPiece_;
    std::uint32_t savedCameraSwitch_ = 0;
    std::int32_t savedCursorMode_ = 0;
    std::int32_t savedCursorPos_[2] = {0, 0};
    std::int32_t idleChecks_ = 0;
    std::int32_t currentAnimation_ = -1;
    std::int32_t pendingAnimation_ = -1;
    std::int32_t pendingArgument_ = 0;
    std::uint32_t repeatAnimation_ = 0;
    float fadeFrom_ = 1.0f;
    float fadeTo_ = 1.0f;
    std::uint32_t fadeDuration_ = 0;
    std::uint32_t fadeElapsed_ = 0;
    std::int32_t virtue_ = 0;
    std::int32_t markerTag_ = 0;
    std::int32_t savedHudMode_ = 0;
    std::uint8_t savedHudSlots_ = 0;

    // The refused request's stage (-1 none) and the game time waited for it.
    std::int32_t refusedStage_ = -1;
    std::uint32_t refusedWaitMs_ = 0;
    // Animation 423 was refused: its marker stages follow each other without callbacks.
    bool markersByHand_ = false;
    // The gesture's markers whose stages were taken (0 to 2).
    std::int32_t gestureMarkers_ = 0;
    bool refusalNoted_ = false;
    std::int32_t loggedStage_ = -2;
};

// Trigger effect 0: the cleansing sequence of the shrine item.
void createShrineCleansing(Item* shrine);
// Lets a scripted camera told to hold by the sequence finish; nothing when none runs.
void releaseScriptedCameraHold();
