#pragma once
// The gestures of one line: per performer a pending animation with its delay, the played one, a
// follow-up and a queue of further gestures played as each talk idle ends. The performer's talk
// idle fills the gaps; ending removes the frame callbacks it set.

#include "world/ItemProcess.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class ConversationLine;
class NPCRecord;

class ConversationAnimationProcess : public ItemProcess {
public:
    // The frame callback's entry in the persistent callback table and the end-of-animation event.
    static constexpr int CallbackEntry = 18;
    static constexpr int AnimationEndEvent = 999;

    explicit ConversationAnimationProcess(ConversationLine* line);
    ~ConversationAnimationProcess() override = default;

    void run() override;
    void terminate() override;

    void setupFromLine();
    void playGesture(Item* performer, std::int32_t gesture, std::int32_t time);
    // Reported by the animation controller for an animation started with this process and key.
    static void onAnimationEvent(Process* process, int key, int animation, int event);
    void gestureEnded(int key, int animation);

    // The animation of a gesture number (-1: none here; the talk idle is the performer's own).
    static int gestureAnimation(int gesture);
    static int chooseTalkIdle(Item* performer);
    static bool isTalkIdleAnimation(int animation);

    struct SpeakerGesture {
        int key = -1;               // the performer's NPC number
        int pending = -1;
        int played = -1;
        std::int32_t timeLeft = 0;  // ms
        float speed = 1.0f;
        int followUp = -1;
        std::deque<std::pair<std::int32_t, std::int32_t>> queue;  // (gesture, time), in arrival order
    };
    const std::vector<SpeakerGesture>& performers() const { return records; }

private:
    SpeakerGesture* find(int key);
    SpeakerGesture& make(int key);
    void startGesture(SpeakerGesture& record, int animation);
    int speakerKey() const;

    ConversationLine* line;
    std::vector<SpeakerGesture> records;
};

// A character on the current map, shown and animated, goes back to its idle animation unless it
// sits, lies or kneels.
void resetToIdleAnimation(NPCRecord* record);
