/*
 * Plays a prisoner's plea in which two flags, Refused and Freed, carry the outcome from one talk
 * to the next. Entry 1 or 100 opens the staged talk, entry 2 gives a passing remark, and the
 * replies lead to refusal in entry 6 or release in entry 8.
 */
#include "talk/regions/JeanPaulConversationProcess.h"

namespace {

constexpr int Refused = 330;
constexpr int Freed = 449;

} // namespace

JeanPaulConversationProcess::JeanPaulConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("JeanPaulConversationProcess");
    init({Npc});
}

void JeanPaulConversationProcess::pleas()
{
    reply(6, "I have important business.");
    reply(7, "What didst thou do?");
    reply(8, "Glad to help. How do the doors open?");
    offerChoices();
}

bool JeanPaulConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
    case 100:
        // Freed is tested before Refused because entry 8 leaves Refused set: a player who refused
        // first and helped later has both flags and must get the thanks in 9.
        then(getFlag(Freed) ? 9 : getFlag(Refused) ? 4 : 5);
        return true;
    case 2:
        if (!getFlag(Freed))
            sayLineUnstaged(getParticipant(0), getFlag(Refused) ? "Please do not walk by again!"
                                                                : "Thou art no guard. Canst thou help me?");
        end();
        return true;
    case 4:
        says("I am innocent. Thou must let me out!");
        pleas();
        return true;
    case 5:
        says("Please, help me!");
        pleas();
        return true;
    case 6:
        says("Please, I beg thee!");
        setFlag(Refused);
        end();
        return true;
    case 7:
        says("A drunken customer hurt himself.");
        says("I was arrested for negligence.");
        says("The court of Thornwick is a sham.");
        says("Please let me out.");
        reply(6, "I have important business.");
        reply(8, "Glad to help. How do the doors open?");
        offerChoices();
        return true;
    case 8:
        says("The doors open from the outside.");
        says("Thank thee. I will tell no one.");
        // Entry 8 is reached only through the pleas, and Freed, set just below, turns entry 1 away
        // from them, which keeps the reward from being given twice.
        adjustMaxMana(avatarRecord(), 1);
        setFlag(Freed);
        end();
        return true;
    case 9:
        says("Thank thee for freeing me.");
        end();
        return true;
    default:
        return false;
    }
}
