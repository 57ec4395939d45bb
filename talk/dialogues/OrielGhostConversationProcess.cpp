#include "talk/dialogues/OrielGhostConversationProcess.h"

namespace {

constexpr const char* CannotForgive = "I cannot forgive thee.";
constexpr const char* BegMine = "Thou shouldst beg for my forgiveness. Thou didst attack me.";

} // namespace

OrielGhostConversationProcess::OrielGhostConversationProcess(Item* item, Item* other, std::int32_t a,
                                                             std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("OrielGhostConversationProcess");
    init({Npc});
}

bool OrielGhostConversationProcess::step(std::int32_t current)
{
    NPCRecord* ghost = getParticipant(0);
    switch (current) {
    case 1:
        sayLine(ghost, "I am glad to see thee, Avatar. I ask thy forgiveness.");
        addChoice(5, avatarRecord(), "Thou art forgiven.");
        addChoice(4, avatarRecord(), "Why dost thou ask my forgiveness?");
        addChoice(6, avatarRecord(), BegMine);
        offerChoices();
        return true;
    case 4:
        sayLine(ghost, "I did two wrongs: I turned from the virtues, and I attacked thee.");
        sayLine(ghost, "I repent, and I wish that we were friends again.");
        addChoice(8, avatarRecord(), CannotForgive);
        addChoice(6, avatarRecord(), BegMine);
        addChoice(7, avatarRecord(), "Thou hast my forgiveness. We never ceased to be friends.");
        offerChoices();
        return true;
    case 5:
        sayLine(ghost, "Thou art just and honorable.");
        sayLine(ghost, "I am grateful to thee forever.");
        end();
        return true;
    case 6:
        sayLine(ghost, "Thou art right to be angry.");
        sayLine(ghost, "But canst thou not forgive me?");
        addChoice(8, avatarRecord(), CannotForgive);
        addChoice(7, avatarRecord(), "Thou hast my forgiveness.");
        offerChoices();
        return true;
    case 7:
        sayLine(ghost, "A great weight is lifted from me.");
        sayLine(ghost, "Thank thee, Avatar.");
        end();
        return true;
    case 8:
        sayLine(ghost, "I abide by thy judgement.");
        sayLine(ghost, "Still, thank thee for freeing me from the Usurper. Goodbye.");
        adjustMaxMana(avatarRecord(), -1);
        end();
        return true;
    default:
        return false;
    }
}
