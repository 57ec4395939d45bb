/*
 * Connects key commands to the sound manager. registerSoundCommands gives the handlers to the key
 * map, which must exist by then, or nothing is registered. Each handler starts with the same press
 * test and returns 0 when it did nothing, 1 when it acted.
 */
#include "shell/SoundKeyCommands.h"

#include "Gumps/GumpEvent.h"
#include "audio/SoundManager.h"
#include "shell/KeymapManager.h"

namespace {

constexpr int GeneralCategory = 4;
constexpr int CodeTestCategory = 10;
constexpr int SpeakerSurround = 5;
constexpr int SpeakerStereo = 4;
constexpr int StereoGeometry = 10;

// True for a first press with a sound manager to act on.
bool pressed(const void* event)
{
    if (!event || !soundManager)
        return false;
    // An event with both Press and Repeat set is refused, so a repeat cannot flip the speakers
    // back.
    const auto& key = *static_cast<const GumpEvent*>(event);
    return (key.modifiers & GumpEvent::Press) && !(key.modifiers & GumpEvent::Repeat);
}

} // namespace

int flushMusicCommand(const void* event)
{
    if (!pressed(event))
        return 0;
    soundManager->stopSounds(false, true);
    return 1;
}

int switchSpeakersCommand(const void* event)
{
    if (!pressed(event))
        return 0;
    // Kept between calls and not read from the sound manager: the first press picks surround
    // whatever configuration is in force, the second stereo.
    static bool surround = false;
    surround = !surround;
    if (surround)
        soundManager->setSpeakerConfig(SpeakerSurround, 0);
    else
        soundManager->setSpeakerConfig(SpeakerStereo, StereoGeometry);
    return 1;
}

int stopAllSoundsCommand(const void* event)
{
    if (!pressed(event))
        return 0;
    soundManager->stopSounds(true, false);
    return 1;
}

int dumpSoundsCommand(const void* event)
{
    if (!pressed(event))
        return 0;
    soundManager->dumpSounds();
    return 1;
}

void registerSoundCommands()
{
    if (!keymapManager)
        return;
    // Looked up before registering, so that a flush_music already in the key map passes its
    // category on; 4 serves when there is none.
    const KeyCommand* known = keymapManager->findCommand("flush_music");
    keymapManager->registerCommand("flush_music", flushMusicCommand, known ? known->category : GeneralCategory,
                                   "undefined");
    keymapManager->registerCommand("switch_speakers", switchSpeakersCommand, CodeTestCategory, "undefined");
    keymapManager->registerCommand("stop_all_sounds", stopAllSoundsCommand, CodeTestCategory, "undefined");
    keymapManager->registerCommand("dump_sounds", dumpSoundsCommand, CodeTestCategory, "undefined");
}
