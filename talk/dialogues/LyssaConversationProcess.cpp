/*
 * Runs a talk with two subjects, custody of the bell and one lesson with the sword. State 1 uses
 * flag 466 to tell them apart: while it is clear the talk opens on the bell in state 5, and
 * afterwards on training in state 4, unless the avatar's one-handed level is already 3. The lesson
 * passes through 13, 15 and 16 in that order: check, trigger, then the raise.
 */
#include "talk/dialogues/LyssaConversationProcess.h"

namespace {

constexpr int BellHandedOver = 466;
constexpr int JournalBell = 626;
constexpr int JournalTraining = 627;
// Compared with both the one-handed level and the dexterity level.
constexpr int Master = 3;

constexpr const char* WorthyProtector = "Thou needest a worthy protector for the bell.";
constexpr const char* YourName = "What is thy name, my lady?";
constexpr const char* BellHere = "Is the Bell of Courage in here?";
constexpr const char* Goodbye = "Goodbye.";
constexpr const char* Learn = "Yes, I would like to learn from thee.";
constexpr const char* NoThanks = "No thanks, I've got to go.";
constexpr const char* BellEntry = "Lyssa asked me to take the Bell of Courage and use it for good.";

} // namespace

LyssaConversationProcess::LyssaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("LyssaConversationProcess");
    init({Npc});
}

bool LyssaConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        if (!getFlag(BellHandedOver)) {
            then(5);
        } else if (getOneHandedLevel() == Master) {
            says("I have taught thee all I know.");
            end();
        } else {
            then(4);
        }
        return true;
    case 4:
        says("Hast thou come back for more training?");
        addReply(13, -1, Learn);
        addReply(11, -1, NoThanks);
        offerChoices();
        return true;
    case 5:
        says("Greetings, worthy protector, come to take custody of the bell.");
        addReply(8, -1, YourName);
        addReply(7, -1, BellHere);
        addReply(6, -1, WorthyProtector);
        offerChoices();
        return true;
    case 6:
        // Records that she has offered the bell, not that he holds it; state 9 looks for the item
        // itself. From now on state 1 no longer leads to 5.
        setFlag(BellHandedOver);
        says("I am skilled with a sword, but no match for the arch-mage.");
        says("Thou art skilled in weapons and magic: the better protector.");
        says("Take the bell, and guard it from evil.");
        // The same test guards this line and the reply to 12 below, so the hint of help comes just
        // when he can ask about it.
        if (getOneHandedLevel() < Master)
            says("I may also be able to help thee.");
        journalOnce(JournalBell, BellEntry);
        addReply(8, -1, YourName);
        if (getOneHandedLevel() < Master)
            addReply(12, -1, "How canst thou help me?");
        addReply(9, -1, Goodbye);
        offerChoices();
        return true;
    case 7:
        says("This has long been the bell's resting place.");
        says("The retaining wall sealed the room when the arch-mage came near.");
        says("The other protectors fled. I stayed.");
        addReply(6, -1, WorthyProtector);
        addReply(8, -1, YourName);
        addReply(9, -1, Goodbye);
        offerChoices();
        return true;
    case 8:
        says("I am Lyssa, protector of the Bell of Courage.");
        addReply(6, -1, WorthyProtector);
        addReply(7, -1, BellHere);
        addReply(9, -1, Goodbye);
        offerChoices();
        return true;
    case 9:
        // Can be reached from 7 or 8 before she has made her offer in 6. Without the bell he gets
        // the reminder in 10, which does not set flag 466, so the next talk would still open at 5.
        if (hasItem(avatarRecord(), Bell, 0)) {
            says("Farewell.");
            end();
        } else {
            then(10);
        }
        return true;
    case 10:
        says("Do not forget to take the bell.");
        // Uses the same number and text as state 6, so the two states share one journal entry.
        journalOnce(JournalBell, BellEntry);
        addReply(6, -1, WorthyProtector);
        addReply(7, -1, BellHere);
        addReply(14, -1, "Thank thee, Lyssa.");
        offerChoices();
        return true;
    case 11:
        says("I will be here if thou wantest training.");
        end();
        return true;
    case 12:
        says("I was the trainer here before the calamity. I can help thee improve thy swordsmanship.");
        journalOnce(JournalTraining, "Lyssa offered to teach me a new sword move if I have the experience.");
        addReply(13, -1, Learn);
        addReply(11, -1, NoThanks);
        offerChoices();
        return true;
    case 13:
        // Both values must match exactly. Dexterity 3 with level 2 goes on to 15; dexterity 3 with
        // level 1, or dexterity 2 with level 2, gets the refusal. A refusal changes nothing, so he
        // can come back through state 4.
        if (getDexterityLevel(avatarRecord()) == Master && getOneHandedLevel() == 2) {
            says("Use the shield to attack: step forward and bash thine opponent with its face.");
            says("That knocks him off balance for a follow-up blow.");
            then(15);
        } else {
            says("This move needs more dexterity than thou hast.");
            says("Come back with better coordination.");
            end();
        }
        return true;
    // The trigger on Lyssa has a state of its own ahead of the raise, so it fires while his level
    // is still the 2 that state 13 checked.
    case 15:
        triggerItem(getParticipant(0), 1);
        then(16);
        return true;
    case 16:
        raiseOneHandedLevel();
        says("Use the move well. Goodbye.");
        end();
        return true;
    default:
        return false;
    }
}
