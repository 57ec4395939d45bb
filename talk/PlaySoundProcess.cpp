/*
 * Plays one card sound through the template sound hook and ends in the same run, silently when the
 * hook is absent; modes other than 0 share the second category.
 */
#include "talk/PlaySoundProcess.h"

#include "talk/TalkWorld.h"

PlaySoundProcess::PlaySoundProcess(Item* played, int soundMode) : item(played), mode(soundMode)
{
    setName("PlaySoundProcess");
    setRunMask(63);
    procType = 0;
}

void PlaySoundProcess::playCardSound(const char* category)
{
    if (const auto hook = TalkWorld::get().playTemplateSound)
        hook(category, Template);
}

void PlaySoundProcess::run()
{
    playCardSound(mode == 0 ? "Reserved 2" : "Reserved 3");
    fail();
}
