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
        sayLine(ghost, "Thou hast come far since thou slewest me in Drakhollow.");
        addChoice(6, avatarRecord(), "I am sorry about what happened.");
        addChoice(5, avatarRecord(), "Thou deservedst to die, coward.");
        addChoice(4, avatarRecord(), "I have come far, but I am in a hurry.");
        offerChoices();
        return true;
    case 4:
        sayLine(ghost, "Then I will not keep thee.");
        end();
        return true;
    case 5:
        sayLine(ghost, "I was a coward. That is past.");
        sayLine(ghost, "I have found peace. Farewell.");
        adjustMaxMana(avatarRecord(), -1);
        end();
        return true;
    case 6:
        sayLine(ghost, "There is no need for such words between warriors.");
        sayLine(ghost, "I have found peace in the world of spirits.");
        sayLine(ghost, "Farewell.");
        end();
        return true;
    default:
        return false;
    }
}
