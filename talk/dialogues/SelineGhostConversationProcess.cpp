/*
 * Plays a short talk of forgiveness. State 1 offers two replies that meet again in state 7, where
 * the talk closes, and state 2 is a single greeting. No flag is read or set, so the same starting
 * state gives the same talk each time.
 */
#include "talk/dialogues/SelineGhostConversationProcess.h"

SelineGhostConversationProcess::SelineGhostConversationProcess(Item* item, Item* other, std::int32_t a,
                                                               std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("SelineGhostConversationProcess");
    init({Npc});
}

bool SelineGhostConversationProcess::step(std::int32_t current)
{
    NPCRecord* ghost = getParticipant(0);
    switch (current) {
    case 1:
        sayVoiced(avatarRecord(), "Seline! What happened to you?");
        sayVoiced(ghost, "I am myself again, to some degree.");
        addChoice(5, nullptr, "You had turned into a Scaleguard.");
        addChoice(4, nullptr, "I am so sorry I killed you.");
        offerChoices();
        return true;
    case 2:
        sayVoiced(ghost, "Hello, my friend.");
        end();
        return true;
    case 4:
        sayVoiced(ghost, "Do not be sorry. I left you no choice.");
        // The apology gets an answer of its own before the shared closing.
        then(7);
        return true;
    case 5:
        // Nothing is said here: the remark about the Scaleguard is answered by the lines of 7
        // themselves.
        then(7);
        return true;
    case 7:
        sayVoiced(ghost, "The evil of the column corrupted me.");
        sayVoiced(ghost, "Your blow set my soul free.");
        sayVoiced(ghost, "Go on, my friend. We will meet again.");
        end();
        return true;
    default:
        return false;
    }
}
