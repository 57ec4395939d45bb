#include "audio/MotionSoundEffectManager.h"

MotionSoundEffectManager* motionSounds = nullptr;

MotionSoundEffectManager::MotionSoundEffectManager()
{
    motionSounds = this;
}

MotionSoundEffectManager::~MotionSoundEffectManager()
{
    if (motionSounds == this)
        motionSounds = nullptr;
}

void MotionSoundEffectManager::clear()
{
}
