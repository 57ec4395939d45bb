/*
 * Handles a man in a trap, from his cries to his reward. States 100 and 101 are single shouts, and
 * 102 leads to the thanks in state 7, from which each answer arrives at state 4 and then runs
 * through 9 and 10 to the end. State 1, the plain talk, has only the resting line of state 8 to
 * give.
 */
#include "talk/dialogues/ThadiousConversationProcess.h"

namespace thadioustalk {

constexpr int KnowsOfKiranStone = 180;
constexpr int FirstThadiousConvo = 181;
constexpr int MustRest = 486;
constexpr int GiverGesture = 125;
constexpr int TakerGesture = 126;

} // namespace thadioustalk

ThadiousConversationProcess::ThadiousConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("ThadiousConversationProcess");
    init({Npc});
}

bool ThadiousConversationProcess::step(std::int32_t current)
{
    NPCRecord* thadious = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // Both conditions must hold for him to answer: he is out of the trap room and the rest
        // flag is set. Otherwise the talk closes silently.
        if (isSpeakerInArea(TrapRoom) || !getFlag(thadioustalk::MustRest))
            end();
        else
            then(8);
        return true;
    case 100:
        saysUnstaged(Npc, "Help! Stop the walls! Pull the lever!", false);
        end();
        return true;
    case 101:
        saysUnstaged(Npc, "Aaaah! Hurry!", false);
        end();
        return true;
    case 102:
        then(7);
        return true;
    case 7:
        // The thanks depend on where he stands now, so a start through 102 outside the chamber
        // gives no lines, flag or mana.
        if (!isSpeakerInArea(TrapChamber)) {
            end();
            return true;
        }
        setFlag(thadioustalk::FirstThadiousConvo);
        says(Npc, "You saved my life! I owe you a debt I can never repay.");
        // Granted before the choices are offered, so it does not depend on the answer picked.
        adjustMaxMana(avatar, 1);
        // The question about the stone needs prior knowledge of it; without that the player asks
        // what he is doing there, and state 6 brings the talk to the stone anyway.
        if (getFlag(thadioustalk::KnowsOfKiranStone))
            addChoice(4, nullptr, "What can you tell me about the Kiran Stone?");
        else
            addChoice(6, nullptr, "What are you doing down here?");
        addChoice(5, nullptr, "You owe me no debt. Good day.");
        offerChoices();
        return true;
    case 4:
        says(Npc, "The wizard Kiran hid a family heirloom here in Scornhold. The Kiran Stone is its key, split "
                  "into four pieces scattered through the dungeon.");
        says(Npc, "I found one, but I have lost all interest in dungeons. Take it as payment for my life.");
        addGesture(thadious, thadioustalk::GiverGesture, 0);
        addGesture(avatar, thadioustalk::TakerGesture, 0);
        then(9);
        return true;
    case 5:
        says(Npc, "Wait! You are a good man, and you shall have something.");
        // Declining the debt does not decline the gift: this answer joins the same path as the
        // others.
        then(4);
        return true;
    case 6:
        says(Npc, "Looking for treasure. I have had quite enough of it.");
        then(4);
        return true;
    case 8:
        says(Npc, "I need a moment of rest after that ordeal. I will find my own way out.");
        end();
        return true;
    case 9:
        // The piece leaves him before the avatar receives one, with the same item and tag in both
        // calls, so one piece changes hands.
        takeItem(thadious, KiranPiece, KiranPieceTag);
        giveItem(avatar, KiranPiece, KiranPieceTag, 1);
        then(10);
        return true;
    case 10:
        says(Npc, "I will rest here a little, then be on my way.");
        end();
        return true;
    default:
        return false;
    }
}
