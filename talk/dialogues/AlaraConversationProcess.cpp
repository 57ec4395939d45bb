/*
 * Plays an old woman who begs for potions, as a state machine entered at 1 for a normal talk and
 * at 100 or 101 for her cries for help. A normal talk starts the begging at 11 until a potion has
 * been given, and later shows one of two short endings chosen by SacrificeCleansed. Within the
 * begging, begOptions rebuilds the menu after each gift from what the avatar still carries.
 * Questions about the healer lead to a second group of menus with no way back to the potions.
 */
#include "talk/dialogues/AlaraConversationProcess.h"

namespace alaratalk {

constexpr int GavePotion = 274;
constexpr int TamsinJournal = 609;
constexpr int WaterfallJournal = 610;

constexpr const char* WhoWasHealer = "Who was this healing woman?";
constexpr const char* WhereHealer = "Where did you see this healing woman?";
constexpr const char* GoingNow = "That's nice. I'll be going now.";
constexpr const char* SigilAndMantra = "I need information about the sigil and the mantra.";
constexpr const char* GladToHelp = "I'm glad I could help. Goodbye.";

} // namespace alaratalk

AlaraConversationProcess::AlaraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RerovDialogue(item, other, a, b)
{
    setName("AlaraConversationProcess");
    init({Npc});
}

// Offers the menu itself, so a caller must speak its lines and move any potion before the call,
// and add no choices after it. The count is read here, which is why a gift made just before is
// already reflected.
void AlaraConversationProcess::begOptions(std::int32_t givePotion)
{
    addChoice(4, nullptr, alaratalk::WhoWasHealer);
    addChoice(5, nullptr, alaratalk::WhereHealer);
    addChoice(15, nullptr, "I'm sorry, I don't have any more potions.");
    if (countItem(avatarRecord(), Potion) != 0)
        addChoice(givePotion, nullptr, "Yes, I can spare a potion.");
    addChoice(8, nullptr, alaratalk::GoingNow);
    offerChoices();
}

// Takes one potion from the avatar and gives one to Alara without checking the stock. It relies on
// begOptions offering the gift only when the count is not zero.
void AlaraConversationProcess::givePotion()
{
    removeItemQuantity(avatarRecord(), Potion, 1);
    giveItemQuantity(getParticipant(0), Potion, 1);
}

bool AlaraConversationProcess::step(std::int32_t current)
{
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 100:
        saysUnstaged(Npc, "I am dying! Please, a healing potion!", true);
        end();
        return true;
    // Without a potion there is no choice to make: the refusal is spoken and max mana stays as it
    // is. With one, the reply decides between 1 point more in state 10 and 1 point less in state
    // 9.
    case 101:
        if (hasItem(avatar, Potion, 0)) {
            addChoice(10, nullptr, "Of course, I will give you a potion.");
            addChoice(9, nullptr, "I have no time for you, woman.");
            offerChoices();
        } else {
            says(0, "I have nothing that would help you.");
            says(Npc, "You do not care whether an old woman dies.");
            end();
        }
        return true;
    case 10:
        adjustMaxMana(avatar, 1);
        end();
        return true;
    case 9:
        adjustMaxMana(avatar, -1);
        end();
        return true;
    case 1:
        // Once the flag is set, a talk started here no longer reaches the begging, so further
        // potions can be given only within the talk in which the first one was.
        if (!getFlag(alaratalk::GavePotion)) {
            then(11);
        } else if (getFlag(SacrificeCleansed)) {
            says(Npc, "How nice the greedy people have become.");
            says(Npc, "Even Elena paid me back.");
            end();
        } else {
            says(Npc, "I cannot talk now. I must collect my money from Elena.");
            says(Npc, "She will not get out of paying me.");
            end();
        }
        return true;
    case 11:
        says(Npc, "Thank you. I would be dead but for you.");
        says(Npc, "Nobody here has healing potions since the nice woman who lived here.");
        says(Npc, "The others curse, but they cannot heal.");
        addChoice(12, nullptr, "What is your name, my lady?");
        addChoice(4, nullptr, alaratalk::WhoWasHealer);
        addChoice(5, nullptr, alaratalk::WhereHealer);
        addChoice(8, nullptr, alaratalk::GoingNow);
        offerChoices();
        return true;
    case 12:
        says(Npc, "I am Alara. Please, do you have a healing potion?");
        begOptions(13);
        return true;
    case 13:
        // Set with the first gift, while 14 handles the later ones. With two potions, the first
        // goes here and leaves one, so the menu offers 14; that takes the last, and the next menu
        // has no potion option.
        setFlag(alaratalk::GavePotion);
        givePotion();
        says(Npc, "Another? With two I could sell one.");
        begOptions(14);
        return true;
    case 14:
        givePotion();
        says(Npc, "Another? With several I could sell some.");
        begOptions(14);
        return true;
    // The refusal drops the potion option for the rest of this talk. If none was given before,
    // GavePotion is still clear and the next talk begs again.
    case 15:
        says(Npc, "You think only of yourself. Let me die, then.");
        addChoice(4, nullptr, alaratalk::WhoWasHealer);
        addChoice(5, nullptr, alaratalk::WhereHealer);
        addChoice(8, nullptr, alaratalk::GoingNow);
        offerChoices();
        return true;
    // From here on the menus lead only among 4, 5 and 6 or to a goodbye, each leaving out its own
    // question.
    case 4:
        says(Npc, "The healer was Tamsin, the only decent person in town.");
        says(Npc, "She cared for old women like me.");
        journalOnce(alaratalk::TamsinJournal, "Alara of the gypsy camp remembers Tamsin, a healer who cared for old women.");
        addChoice(5, nullptr, alaratalk::WhereHealer);
        addChoice(6, nullptr, alaratalk::SigilAndMantra);
        addChoice(7, nullptr, alaratalk::GladToHelp);
        offerChoices();
        return true;
    case 5:
        says(Npc, "Always by the waterfall.");
        journalOnce(alaratalk::WaterfallJournal, "Alara saw the healer Tamsin always by the waterfall.");
        addChoice(4, nullptr, alaratalk::WhoWasHealer);
        addChoice(6, nullptr, alaratalk::SigilAndMantra);
        addChoice(7, nullptr, alaratalk::GladToHelp);
        offerChoices();
        return true;
    case 6:
        says(Npc, "I know nothing of such things.");
        addChoice(5, nullptr, alaratalk::WhereHealer);
        addChoice(7, nullptr, alaratalk::GladToHelp);
        offerChoices();
        return true;
    default:
        return false;
    }
}
