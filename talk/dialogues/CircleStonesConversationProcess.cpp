/*
 * Asks for a mantra and branches on the result. State 100 holds the participants and moves to 7,
 * which passes the question to requestDestination along with the three result states. Each result
 * state speaks one closing line and ends. A state not listed ends the talk as well, so step
 * returns true in every case.
 */
#include "talk/dialogues/CircleStonesConversationProcess.h"

CircleStonesConversationProcess::CircleStonesConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                 std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("CircleStonesConversationProcess");
    init({Npc});
}

bool CircleStonesConversationProcess::step(std::int32_t current)
{
    NPCRecord* stones = getParticipant(0);
    switch (current) {
    case 100:
        holdParticipants();
        then(7);
        return true;
    case 7:
        requestDestination(makeLine(stones, "Speak the mantra of the shrine thou wouldst travel to.", -1, 0),
                           NotUnderstood, NotClear, PathOpens, 100);
        return true;
    case NotUnderstood:
        sayLine(stones, "We do not understand thy words.");
        end();
        return true;
    case NotClear:
        sayLine(stones, "That path is not clear.");
        end();
        return true;
    case PathOpens:
        sayLine(stones, "That path is clear. Be careful on thy journey.");
        end();
        return true;
    default:
        end();
        return true;
    }
}
