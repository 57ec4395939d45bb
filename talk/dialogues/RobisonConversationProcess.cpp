/*
 * Runs Robison's talk as a small state machine with two ways in, a voiced exchange at state 1 and
 * a short remark at state 100. Either can lead to the Fight state, which sets the Fighting flag
 * and makes the avatar his enemy. Nothing here clears that flag, so once it is set state 1 skips
 * the words and goes directly to the fight.
 */
#include "talk/dialogues/RobisonConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

constexpr int SecretEntranceOpen = 175;
constexpr int Fighting = 732;
constexpr std::int32_t Fight = 4;

} // namespace

RobisonConversationProcess::RobisonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("RobisonConversationProcess");
    init({Npc});
}

bool RobisonConversationProcess::step(std::int32_t current)
{
    NPCRecord* robison = getParticipant(0);
    switch (current) {
    case 1:
        if (getFlag(Fighting)) {
            then(Fight);
        } else {
            sayVoiced(robison, "People never leave me alone! First the goblins from the west, now this intruder.");
            sayVoiced(robison, "Get out of my home!");
            end();
        }
        return true;
    case Fight:
        setFlag(Fighting);
        setEnemy(robison, avatarRecord());
        end();
        return true;
    case 100:
        // Tested before the flags, so that a dead Robison says nothing and cannot be sent on to
        // Fight.
        if (robison->flags & NPCRecord::flagDead) {
            end();
        } else if (getFlag(SecretEntranceOpen) || getFlag(Fighting)) {
            say(makeLine(robison, "You will pay for meddling with my home!", -1, 0), -1, 0, 1, 0, 100);
            then(Fight);
        } else {
            say(makeLine(robison, "Go away!", -1, 0), -1, 0, 1, 0, 100);
            end();
        }
        return true;
    default:
        return false;
    }
}
