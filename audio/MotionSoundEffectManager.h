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
};

// Published by the constructor; null while none exists.
extern MotionSoundEffectManager* motionSounds;
