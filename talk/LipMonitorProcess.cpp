/*
 * Polls the speaker's speech on each run and, once the speech hook is absent or answers false,
 * switches the talking state off and ends; a speaker that is gone or outside the fast area ends it
 * without that switch.
 */
#include "talk/LipMonitorProcess.h"

#include "talk/TalkWorld.h"
#include "world/Item.h"

LipMonitorProcess::LipMonitorProcess(Item* item) : speaker(item)
{
    setName("LipMonitorProcess");
    setRunMask(63);
}

void LipMonitorProcess::run()
{
    const TalkWorld& world = TalkWorld::get();
    Item* item = speaker.get();
    if (!item || !world.fast(item)) {
        fail();
        return;
    }
    if (world.speechPlaying && world.speechPlaying(item))
        return;
    if (world.setTalking)
        world.setTalking(item, false);
    fail();
}
