// Item: its sounds, through the hooks the sound system installs.
#include "world/Item.h"
#include "world/WorldSoundSink.h"

// Hands an item's sound requests to the hooks in WorldSoundSink. Each method tests its hook first,
// so without one a command does nothing and a question answers false. A null category is refused
// before the hook is reached, and only a loop value of exactly 1 is passed on as true; 2 or -1
// counts as false.
bool Item::playSound(const char* category, const char* templateName, int loop)
{
    const auto& hooks = WorldSoundSink::hooks();
    return category && hooks.playItemSound && hooks.playItemSound(this, category, templateName, loop == 1);
}

bool Item::playSoundForType(const char* category, int type, int loop)
{
    const auto& hooks = WorldSoundSink::hooks();
    return category && hooks.playItemSoundForType && hooks.playItemSoundForType(this, category, type, loop == 1);
}

void Item::stopSound()
{
    if (const auto& hooks = WorldSoundSink::hooks(); hooks.stopItemSound)
        hooks.stopItemSound(this);
}

bool Item::isSoundPlaying(bool withSpeech)
{
    const auto& hooks = WorldSoundSink::hooks();
    return hooks.itemSoundPlaying && hooks.itemSoundPlaying(this, withSpeech);
}

// False can mean a null out, a missing hook or a refusal by the hook, so out may be read only
// after true.
bool Item::loadSoundTemplate(SoundTemplate* out)
{
    const auto& hooks = WorldSoundSink::hooks();
    return out && hooks.loadItemTemplate && hooks.loadItemTemplate(this, out);
}

void Item::setSoundVolume(int percent)
{
    if (const auto& hooks = WorldSoundSink::hooks(); hooks.setItemSoundVolume)
        hooks.setItemSoundVolume(this, percent);
}

void Item::setSoundPitch(int value)
{
    if (const auto& hooks = WorldSoundSink::hooks(); hooks.setItemSoundPitch)
        hooks.setItemSoundPitch(this, value);
}

void Item::setSoundFlag(int flag)
{
    if (const auto& hooks = WorldSoundSink::hooks(); hooks.setItemSoundFlag)
        hooks.setItemSoundFlag(this, flag);
}
