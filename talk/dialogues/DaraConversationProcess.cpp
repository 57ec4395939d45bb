/*
 * Step 1 reads the story flags and picks one of several conversations. Before the shrine is
 * cleansed, the talk circles through question steps that each offer the topic list again until
 * goodbye. Later it is a shorter loop of drink or leave, a demand for the unpaid tab, or a closing
 * thanks. The tab branch alone takes gold, and the flag it sets on payment is read back by step 1.
 */
#include "talk/dialogues/DaraConversationProcess.h"

#include "talk/ScriptServices.h"

namespace daratalk {

// The numbers from 2 to 28 are flags, while 560 and 561 are journal entries that share one text
// but are filed separately for being short of gold and for refusing.
constexpr int CompassionCleansed = 2;
constexpr int FalseAvatarRevealed = 11;
constexpr int DrawnToGorvath = 12;
constexpr int FirstBarmaidConvo = 28;
constexpr int UnpaidJournal = 560;
constexpr int RefusedJournal = 561;
constexpr int AvatarGesture = 125;
constexpr int DaraGesture = 126;

constexpr const char* TabJournal = "Someone impersonating me left a huge tab at the tavern in the capital.";
constexpr const char* AskName = "What is your name, my lady?";
constexpr const char* AskDrink = "I'd like a drink.";
constexpr const char* AskShrine = "What about the shrine of compassion?";
constexpr const char* AskColumns = "What do you know of the columns?";
constexpr const char* AskUnpleasant = "Why are you so unpleasant?";
constexpr const char* Goodbye = "Goodbye.";
constexpr const char* NotNow = "Not right now. Farewell.";

} // namespace daratalk

DaraConversationProcess::DaraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("DaraConversationProcess");
    init({Npc});
}

bool DaraConversationProcess::step(std::int32_t current)
{
    NPCRecord* dara = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // The busy tavern's topics, top first; a drink and goodbye are always offered.
    auto topics = [this](bool name, bool shrine, bool unpleasant, bool columns) {
        // Each argument shows or hides one question, and a step passes false for the one it has
        // just answered. Nothing is remembered beyond that: after asking her name (21) the
        // question is gone, but asking about the columns next (12) brings it back. The unpleasant
        // question appears only after steps 12 and 13.
        if (name)
            addChoice(21, nullptr, daratalk::AskName);
        addChoice(14, nullptr, daratalk::AskDrink);
        if (shrine)
            addChoice(13, nullptr, daratalk::AskShrine);
        if (unpleasant)
            addChoice(15, nullptr, daratalk::AskUnpleasant);
        if (columns)
            addChoice(12, nullptr, daratalk::AskColumns);
        addChoice(11, nullptr, daratalk::Goodbye);
        offerChoices();
    };
    auto drinkOrLeave = [this] {
        // Step 23 opens the menu and goes on to 24, which offers this pair again, so the loop
        // lasts until step 25 is picked.
        addChoice(23, nullptr, daratalk::AskDrink);
        addChoice(25, nullptr, daratalk::NotNow);
        offerChoices();
    };
    switch (current) {
    case 1:
        // The order of the tests matters, since each branch relies on the earlier flags being set.
        // With flag 2 set and 12 clear she goes to 22; with both set and 11 clear the tab comes
        // up; with flag 2 clear she is curt whatever the others hold.
        if (!getFlag(daratalk::CompassionCleansed)) {
            then(10);
        } else if (!getFlag(daratalk::DrawnToGorvath)) {
            then(22);
        } else if (!getFlag(daratalk::FalseAvatarRevealed)) {
            // A paid tab is not asked for again.
            then(getFlag(TabPaid) ? 24 : 17);
        } else if (getFlag(daratalk::FirstBarmaidConvo)) {
            sayVoiced(dara, "Things are much better since you came, Avatar.");
            end();
        } else {
            // Marks the apology as given, so the next visit takes the short greeting above.
            setFlag(daratalk::FirstBarmaidConvo);
            sayVoiced(dara, "Avatar, I owe you an apology for blaming you.");
            sayVoiced(dara, "The culprit was a doppelganger. I am glad the mystery is solved.");
            sayVoiced(dara, "Have a drink on the house.");
            end();
        }
        return true;
    case 100:
        // The world's entry reads flags 29 and 12 and goes on to 4, which has no case either way.
        then(4);
        return true;
    case 10:
        sayVoiced(dara, "I'm busy. What is it?");
        topics(true, true, false, true);
        return true;
    case 12:
        sayVoiced(dara, "They are big. What more do you want to know?");
        topics(true, true, true, false);
        return true;
    case 13:
        sayVoiced(dara, "Do I look like Sarah to you?");
        topics(true, false, true, true);
        return true;
    case 15:
        sayVoiced(dara, "I don't like people who ask too many questions.");
        topics(true, true, false, true);
        return true;
    case 21:
        sayVoiced(dara, "I'm Dara, and I'm nobody's lady.");
        topics(false, true, false, true);
        return true;
    case 14:
        sayVoiced(dara, "At last. What do you want?");
        // A drink ordered from the topic list goes 14, 26, 16 and so returns to the topics, unlike
        // step 23.
        then(26);
        return true;
    case 26:
        openMerchantBuyPage(Menu);
        then(16);
        return true;
    case 16:
        sayVoiced(dara, "What else do you want?");
        topics(true, true, false, true);
        return true;
    case 22:
        sayVoiced(dara, "Things are much better since you came, Avatar. What can I get you?");
        drinkOrLeave();
        return true;
    case 23:
        openMerchantBuyPage(Menu);
        then(24);
        return true;
    case 24:
        sayVoiced(dara, "Is there anything else?");
        drinkOrLeave();
        return true;
    case 25:
        sayVoiced(dara, "Come back any time.");
        end();
        return true;
    case 17:
        sayVoiced(dara, "You! You ran out on your bill the other night!");
        sayVoiced(dara, "You owe me 75 gold.");
        // Refusing leaves TabPaid clear, so step 1 demands the gold again on a later visit while
        // flag 11 is still unset.
        addChoice(18, nullptr, "I never did that and I won't pay. Goodbye.");
        addChoice(8, nullptr, "Sorry. Here is your money.");
        offerChoices();
        return true;
    case 18:
        sayVoiced(dara, "Thief! You're not welcome here.");
        addJournalEntryOnce(daratalk::RefusedJournal, makeUiLine(daratalk::TabJournal), false);
        end();
        return true;
    case 8:
        // Checked before any gesture or payment: 74 gold ends the talk here with nothing taken,
        // while exactly 75 is enough and leaves none.
        if (countItem(avatar, ScriptServices::GoldType) < Tab) {
            sayVoiced(dara, "You haven't even got the money!");
            addJournalEntryOnce(daratalk::UnpaidJournal, makeUiLine(daratalk::TabJournal), false);
            end();
            return true;
        }
        addGesture(avatar, daratalk::AvatarGesture, 0);
        addGesture(dara, daratalk::DaraGesture, 0);
        removeItemQuantity(avatar, ScriptServices::GoldType, Tab);
        // Goes with the removal of the gold just above. Without it step 1 would choose 17 again
        // instead of 24 and charge the tab twice.
        setFlag(TabPaid);
        sayVoiced(dara, "Thank you. Can I get you a drink?");
        addChoice(20, nullptr, "No thanks, I've got to go.");
        addChoice(19, nullptr, "Can I see the menu?");
        offerChoices();
        return true;
    case 19:
        openMerchantBuyPage(Menu);
        // Unlike steps 23 and 26, this menu closes the conversation instead of returning to a list
        // of choices.
        end();
        return true;
    case 20:
        sayVoiced(dara, "You're welcome back, as long as you run up no more tabs.");
        end();
        return true;
    default:
        return false;
    }
}
