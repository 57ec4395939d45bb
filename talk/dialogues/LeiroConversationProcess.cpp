/*
 * Drives two separate encounters with the same woman through one step() machine. Entry 102 opens a
 * hostile talk whose replies all run into the fight, while entries 100 and 101 open a bargain from
 * inside a cell that may end in a fight, a curse or a plain parting. Both share fight(), which
 * records her attack in TurnedOnAvatar, and entry 102 reads that flag to skip the talk. Trigger
 * codes 1 and 2 are sent to her at the points where the bargain is struck or her release is
 * promised.
 */
#include "talk/dialogues/LeiroConversationProcess.h"

namespace leirotalk {

constexpr std::int32_t Fight = 19;
constexpr const char* WantFight = "Looking for a fight? Here it is.";
constexpr const char* WhatReason = "What reason hast thou to kill me?";
constexpr const char* NotEnemy = "I am not thine enemy. I will help thee.";
constexpr const char* HaveToGo = "I have to go.";
constexpr const char* Promise = "Wilt thou promise not to attack me if I let thee out?";
constexpr const char* NoHelp = "I need no help. I will find a way out myself.";
constexpr const char* StayAWhile = "Thou needest to stay a while. Goodbye.";

} // namespace leirotalk

LeiroConversationProcess::LeiroConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("LeiroConversationProcess");
    init({Npc});
}

// Speaks for participant 0, so the steps name a speaker only where the avatar talks. Calls that
// leave out the gesture pass -1.
void LeiroConversationProcess::says(const char* text, std::int32_t gesture)
{
    speak(getParticipant(0), text, gesture);
}

void LeiroConversationProcess::fight()
{
    // The flag goes up before the attack starts, so each path into the fight leaves it set and a
    // later entry 102 goes straight to step 19.
    setFlag(TurnedOnAvatar);
    fightAvatar();
}

bool LeiroConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 102:
        // Once she has attacked, no talk is offered again at this entry.
        if (getFlag(TurnedOnAvatar)) {
            then(leirotalk::Fight);
            return true;
        }
        says("Well, if it isn't the world's own little hero.");
        says("Of all the Scaleguard, I have the most reason to kill thee.");
        addReply(18, 38, leirotalk::WantFight);
        addReply(17, 100, leirotalk::WhatReason);
        addReply(16, 64, leirotalk::NotEnemy);
        addReply(4, -1, leirotalk::HaveToGo);
        offerChoices();
        return true;
    case 16:
        says("Once we were friends. Now things are different.");
        speak(avatarRecord(), "We can go back. That is why I came.");
        says("My name is Leiro.", 2);
        // Steps 16 and 17 offer each other but not themselves, so the avatar can go back and forth
        // between them. The remaining replies, 18 and 4, both continue to step 19.
        addReply(18, 38, leirotalk::WantFight);
        addReply(17, 100, leirotalk::WhatReason);
        addReply(4, -1, leirotalk::HaveToGo);
        offerChoices();
        return true;
    case 17:
        says("Do not play the innocent.", 1);
        says("It is thy fault.");
        says("Now my hate has free rein.");
        addReply(18, 38, leirotalk::WantFight);
        addReply(16, 64, leirotalk::NotEnemy);
        addReply(4, -1, leirotalk::HaveToGo);
        offerChoices();
        return true;
    case 18:
        says("What dost thou intend?");
        speak(avatarRecord(), "To rid the land of every last Scaleguard.", 2);
        then(leirotalk::Fight);
        return true;
    case 4:
        says("Thou runnest from adversity, but thou wilt not get away.");
        // Trying to leave counts as provocation here: the polite exit reaches the same fight as
        // the challenge in step 18.
        then(leirotalk::Fight);
        return true;
    case leirotalk::Fight:
        fight();
        return true;
    case 100:
    case 101:
        // The two cell entries share their menu and differ only in the opening line and in where
        // the goodbye leads: 100 parts through step 6 and 101 through step 5.
        says(current == 100 ? "Let me out of here!" : "Thou! Let me out!");
        addReply(8, 60, leirotalk::Promise);
        addReply(7, 54, "That will not happen. Thou stayest.");
        addReply(current == 100 ? 6 : 5, -1, leirotalk::StayAWhile);
        offerChoices();
        return true;
    case 5:
        says("Get back here! Thou wilt need my help!", 38);
        end();
        return true;
    case 6:
        says("A curse on thee! Let me out!");
        end();
        return true;
    case 7:
        says("I may be in the cell, but thou needest me too.", 100);
        addReply(12, 38, "Then open that portcullis.");
        addReply(11, 54, leirotalk::NoHelp);
        addReply(5, -1, leirotalk::StayAWhile);
        offerChoices();
        return true;
    case 8:
        says("I promise not to attack thee.", 57);
        then(10);
        return true;
    case 10:
        // Code 2 is sent before her taunt and the attack, so the trigger has been fired by the
        // time fight() runs.
        triggerItem(getParticipant(0), 2);
        says("Ha! What a fool!");
        fight();
        return true;
    case 11:
        says("Thou wilt be back asking for my help.");
        // The journal learns of her only when her help is refused outright; the other ways out of
        // the cell talk write no entry.
        addJournalEntryOnce(JournalGuard,
                            makeUiLine("Leiro, once Oriel, is an old friend swayed by the Usurper."), false);
        end();
        return true;
    case 12:
        says("My name is Leiro. We need each other.");
        addReply(11, 54, leirotalk::NoHelp);
        addReply(13, -1, "Thou openest the portcullis and I open thy cell.");
        addReply(5, -1, leirotalk::StayAWhile);
        offerChoices();
        return true;
    case 13:
        says("No. Thou openest my cell first.", 54);
        speak(avatarRecord(), "I will not. Trust me, or we both sit here.", 38);
        says("All right. Thou hadst better keep thy word.");
        then(9);
        return true;
    case 9:
        // Reached only after step 13, where she accepts the avatar's terms. The code is sent
        // before the choice below, so her side of the bargain is not withheld if the avatar then
        // breaks his.
        triggerItem(getParticipant(0), 1);
        says("Now let me out.");
        addReply(15, 57, "Thanks. I will let thee out now.");
        addReply(14, 54, "On second thought, I will leave thee there.");
        offerChoices();
        return true;
    case 14:
        says("Liar! A curse on thee!", 2);
        // The cost of breaking the bargain. This ending leaves TurnedOnAvatar as it was, unlike
        // the honest answer in step 15, which ends in the fight.
        adjustMaxMana(avatarRecord(), -1);
        end();
        return true;
    case 15:
        says("What a fool thou art.");
        fight();
        return true;
    default:
        return false;
    }
}
