/*
 * Plays a single challenge that leads to an event on the NPC whichever reply is picked. Step 2
 * offers three replies; each gets its own answer and then one of two battle cries, step 7 or 8,
 * before step 9 raises the event and closes. Flag 761 makes a later visit to step 2 end without a
 * word.
 */
#include "talk/dialogues/KhelerethConversationProcess.h"

namespace {

constexpr int Challenged = 761;

} // namespace

KhelerethConversationProcess::KhelerethConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("KhelerethConversationProcess");
    init({Npc});
}

bool KhelerethConversationProcess::step(std::int32_t current)
{
    minCameraDistance = MinDistance;
    switch (current) {
    case 1:
        end();
        return true;
    case 2:
        if (getFlag(Challenged)) {
            end();
            return true;
        }
        // Set before the replies are offered, so the challenge counts as made even if the talk
        // stops at the menu.
        setFlag(Challenged);
        says("What fool comes to his doom?");
        addReply(6, -1, "I mean no harm.");
        addReply(5, -1, "I am the Avatar.");
        addReply(4, -1, "My doom? I think not.");
        offerChoices();
        return true;
    case 4:
        says("Impudent fool! Thou must die now.");
        then(8);
        return true;
    case 5:
        says("Treachery! Lothar has let thee down.");
        says("Thou wilt make an excellent soldier of the undead army that will conquer the world.");
        then(7);
        return true;
    case 6:
        says("I will make thee a member of my undead army.");
        then(7);
        return true;
    case 7:
        says("Minions! Bring him down and make him mine!");
        then(9);
        return true;
    case 8:
        says("Minions! Bring him down!");
        then(9);
        return true;
    case 9:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    default:
        return false;
    }
}
