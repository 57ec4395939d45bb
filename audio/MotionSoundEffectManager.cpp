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

void MotionSoundEffectManager::play(int /*itemType*/, int /*animationId*/, int /*parameter*/) {}

void MotionSoundEffectManager::remove(int /*itemType*/, int /*animationId*/) {}
