#pragma once
// The sounds that follow movements and animations, in two lists of entries. For now both lists
// stay empty.

class MotionSoundEffectManager {
public:
    MotionSoundEffectManager();
    ~MotionSoundEffectManager();
    MotionSoundEffectManager(const MotionSoundEffectManager&) = delete;
    MotionSoundEffectManager& operator=(const MotionSoundEffectManager&) = delete;

    // Deletes all entries of both lists.
    void clear();
    // Plays the sound registered for an animation's sound marker; itemType -1 for a model without
    // an item. Nothing is registered yet, so nothing plays.
    void play(int itemType, int animationId, int parameter);
    // Counts an animation's registration down when it leaves a model.
    void remove(int itemType, int animationId);
};

// Published by the constructor; null while none exists.
extern MotionSoundEffectManager* motionSounds;
