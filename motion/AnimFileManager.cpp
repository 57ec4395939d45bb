/*
 * Publishes the newest manager globally; a destroyed one clears the pointer only if it still names
 * it.
 */
#include "motion/AnimFileManager.h"

AnimFileManager* animFileManager = nullptr;

AnimFileManager::AnimFileManager()
{
    animFileManager = this;
}

AnimFileManager::~AnimFileManager()
{
    if (animFileManager == this)
        animFileManager = nullptr;
}
