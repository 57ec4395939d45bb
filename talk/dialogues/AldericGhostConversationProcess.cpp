/*
 * Greets the avatar and offers three replies, each leading to a state that answers and ends, so a
 * talk is a single exchange.
 */
#include "talk/dialogues/AldericGhostConversationProcess.h"

AldericGhostConversationProcess::AldericGhostConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                 std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AldericGhostConversationProcess");
    init({Npc});
}

bool AldericGhostConversationProcess::step(std::int32_t current)
{
    NPCRecord* ghost = getParticipant(0);
    switch (current) {
    case 1:
        speak(ghost, "Thou hast come far since thou slewest me in Drakhollow.");
        addReply(6, -1, "I am sorry about what happened.");
        addReply(5, -1, "Thou deservedst to die, coward.");
        addReply(4, -1, "I have come far, but I am in a hurry.");
        offerChoices();
        return true;
    case 4:
        speak(ghost, "Then I will not keep thee.");
        end();
        // The insult is the only reply with a cost: 1 point of max mana, while 4 and 6 leave it
        // alone. No flag records the choice, so insulting him in another talk asks for the
        // deduction again.
        return true;
    case 5:
        speak(ghost, "I was a coward. That is past.");
        speak(ghost, "I have found peace. Farewell.");
        adjustMaxMana(avatarRecord(), -1);
        end();
        return true;
    case 6:
        speak(ghost, "There is no need for such words between warriors.");
        speak(ghost, "I have found peace in the world of spirits.");
        speak(ghost, "Farewell.");
        end();
        return true;
    default:
        return false;
    }
}
