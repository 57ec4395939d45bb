/*
 * Plays an occasional loiter sound for an NPC body. One counter shared by all bodies sets the
 * odds, so a sound from one NPC makes the next less likely for the others too.
 */
#include "npc/LoiterSounds.h"

#include <algorithm>

#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

namespace {

constexpr int startCounter = 15;
int counter = startCounter;

} // namespace

void playLoiterSound(Item* body)
{
    if (!Item::isLive(body) || body->type() < 1 || body->type() >= NPCRecord::tableSize)
        return;
    const NPCRecord& record = npcTable[body->type()];
    if (!(record.stateFlags & NPCStateFlag::LoiterSounds) || !record.isAvailable())
        return;
    // At 15 the chance is 1 in 15, then 1 in 14, and at 1 the sound is certain. The test for 2
    // matters, since a draw below 1 could not give 1.
    if (counter >= 2 && randomBelow(counter) != 1) {
        --counter;
        return;
    }
    if (body->isSoundPlaying(true))
        return;
    // A win at 6 goes back to 15, while a win at 15 goes up to 16.
    counter = std::max(counter + 1, startCounter);
    static const char* const names[] = {"Reserved 2", "Reserved 3", "Reserved 0"};
    const char* name = names[randomBelow(3)];
    body->playSound(name, record.gender != 0 ? "Loiter Sounds - Female" : "Loiter Sounds - Male", 0);
}

int loiterSoundCounter() { return counter; }

void resetLoiterSounds() { counter = startCounter; }
