/*
 * Replaces the generic step with a chain that ends in a fight: entry 1 challenges, state 100
 * shouts and state 4 makes the speaker hostile before ending. State 100 can also be entered
 * directly, skipping the challenge, and entry 2 only gossips and never reaches the fight.
 */
#include "talk/dialogues/GenericGaolGuardConversationProcess.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"

GenericGaolGuardConversationProcess::GenericGaolGuardConversationProcess(Item* item, Item* other,
                                                                         std::int32_t a, std::int32_t b)
    : GenericConversationProcess("GenericGaolGuardConversationProcess", Npc, item, other, a, b)
{
}

bool GenericGaolGuardConversationProcess::step(std::int32_t current)
{
    NPCRecord* me = kind();
    switch (current) {
    case 1:
        switch (randomBelow(3)) {
        case 0:
            sayLine(me, "Who goes there?");
            break;
        case 1:
            sayLine(me, "You are not supposed to be here!");
            break;
        default:
            // Flag 333 matters on this draw alone, so once it is set about one challenge in three
            // mentions the freed prisoner.
            sayLine(me, getFlag(FreedPrisonerFlag) ? "You! You are the one who freed the prisoner!"
                                                   : "Another escapee! Guards!");
        }
        then(100);
        return true;
    case 2:
        if (randomBelow(2) == 0)
            sayLineUnstaged(me, "They say a man up there acts as if he were the ruler himself.");
        sayLineUnstaged(me, "That woman in cell seventeen never stops screaming.");
        end();
        return true;
    case 100: {
        // Unstaged unless the challenge already staged the talk: an unstaged line is not shown
        // while its speaker is held by a staged talk.
        const char* shout = randomBelow(2) == 0 ? "Stop right there!" : "Halt, prisoner!";
        // Coming from state 1 the talk is staged by the challenge line, and the shout must be
        // staged too.
        if (isStaged())
            sayLine(me, shout);
        else
            sayLineUnstaged(me, shout);
        then(4);
        return true;
    }
    case 4:
        // Hostility has a state of its own, after the one that queues the shout.
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    default:
        end();
        return true;
    }
}
