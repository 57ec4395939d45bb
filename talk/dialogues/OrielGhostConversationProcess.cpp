/*
 * Plays a plea for forgiveness that ends in one of three ways: forgiven at once in step 5,
 * forgiven after some talk in 7, or refused in 8. No choice leads back to an earlier step, so a
 * talk takes four steps at most, such as 1, 4, 6 and 8. Nothing records the outcome here, so the
 * next talk starts from the same plea.
 */
#include "talk/dialogues/OrielGhostConversationProcess.h"

namespace {

constexpr const char* CannotForgive = "I cannot forgive thee.";
// Offered in steps 1 and 4, and both times it leads to step 6, which asks once more before the
// avatar can refuse.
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
        speak(ghost, "I am glad to see thee, Avatar. I ask thy forgiveness.");
        addReply(5, -1, "Thou art forgiven.");
        addReply(4, -1, "Why dost thou ask my forgiveness?");
        addReply(6, -1, BegMine);
        offerChoices();
        return true;
    case 4:
        speak(ghost, "I did two wrongs: I turned from the virtues, and I attacked thee.");
        speak(ghost, "I repent, and I wish that we were friends again.");
        addReply(8, -1, CannotForgive);
        addReply(6, -1, BegMine);
        addReply(7, -1, "Thou hast my forgiveness. We never ceased to be friends.");
        offerChoices();
        return true;
    case 5:
        speak(ghost, "Thou art just and honorable.");
        speak(ghost, "I am grateful to thee forever.");
        end();
        return true;
    case 6:
        speak(ghost, "Thou art right to be angry.");
        speak(ghost, "But canst thou not forgive me?");
        addReply(8, -1, CannotForgive);
        addReply(7, -1, "Thou hast my forgiveness.");
        offerChoices();
        return true;
    case 7:
        speak(ghost, "A great weight is lifted from me.");
        speak(ghost, "Thank thee, Avatar.");
        end();
        return true;
    case 8:
        speak(ghost, "I abide by thy judgement.");
        speak(ghost, "Still, thank thee for freeing me from the Usurper. Goodbye.");
        // The only ending that changes the avatar. With no flag to guard it, a second refusal in a
        // later talk takes another point: two refusals lower the maximum by 2.
        adjustMaxMana(avatarRecord(), -1);
        end();
        return true;
    default:
        return false;
    }
}
