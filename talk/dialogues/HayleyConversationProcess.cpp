/*
 * Plays the healer's talk as numbered states, where each offered choice carries the number of the
 * state it leads to. State 1 branches on two story flags: 4 before the shrine is cleansed, 5 after
 * it, and 9 once the second flag is set as well. States 4 and 5 lead to a short menu of healing or
 * leaving, while 9 opens a wider one with medicine and the knight's story, told in 11 and 15 to
 * 17. From state 1 that story is reached only through 9.
 */
#include "talk/dialogues/HayleyConversationProcess.h"

namespace {

constexpr int CompassionCleansed = 2;
constexpr int DrawnToGorvath = 12;
constexpr int SickJournal = 682;
constexpr int DawnJournal = 683;
constexpr int StonesJournal = 684;
constexpr int GiftGesture = 57;
constexpr std::int32_t GiftGestureDelay = 1500;

constexpr const char* OfferWine = "I have some Wyvernwine for you.";
constexpr const char* HealMe = "Could you please heal me?";
constexpr const char* BuyMedicine = "I would like to buy some medicine.";
constexpr const char* Bye = "Goodbye, Hayley.";
constexpr const char* AnythingElse = "Will there be anything else?";

} // namespace

HayleyConversationProcess::HayleyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("HayleyConversationProcess");
    init({Npc});
}

// Ends the list of choices and presents it, so a caller that wants another choice, such as the
// wine, must add it before calling.
void HayleyConversationProcess::healOrLeave()
{
    addChoice(8, nullptr, "I would like to be healed.");
    addChoice(6, nullptr, "I must be going. Farewell.");
    offerChoices();
}

// State 11 passes false for both topics because the fire and the village first come up in 15. From
// there 16 and 17 each switch off their own topic and bring up the other, so the avatar can go
// back and forth between them.
void HayleyConversationProcess::knightOptions(bool fire, bool dawn)
{
    if (fire)
        addChoice(16, nullptr, "He used fire to get into Drakhollow?");
    if (dawn)
        addChoice(17, nullptr, "Where is the village of Dawn?");
    addChoice(14, nullptr, HealMe);
    addChoice(13, nullptr, BuyMedicine);
    addChoice(12, nullptr, Bye);
    offerChoices();
}

// Opens the shop page and asks the follow-up question but offers no choices. The caller must add
// its own and call offerChoices, or the question would stand without a reply to pick.
void HayleyConversationProcess::afterPurchase()
{
    openMerchantBuyPage(MerchantList);
    sayVoiced(getParticipant(0), AnythingElse);
}

bool HayleyConversationProcess::step(std::int32_t current)
{
    NPCRecord* hayley = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // The second flag counts only when the first is set: without the cleansing the talk goes
        // to 4 whatever else has happened.
        if (getFlag(CompassionCleansed))
            then(getFlag(DrawnToGorvath) ? 9 : 5);
        else
            then(4);
        return true;
    case 4:
        sayVoiced(hayley, "I am Hayley, the healer of this town.");
        sayVoiced(hayley, "I have no supplies to sell, but I can heal your wounds.");
        sayVoiced(hayley, "There are so many sick here, and there is only one of me.");
        // State 4 runs at each talk begun before the cleansing, hence the once-only entry.
        addJournalEntryOnce(SickJournal,
                            makeUiLine("Millbrook has too many sick and too few supplies. With Wyvernwine, Hayley "
                                       "the healer could help many more."),
                            false);
        // Added before healOrLeave so that it stands above healing and leaving.
        if (hasItem(avatar, Wyvernwine, 0))
            addChoice(10, nullptr, OfferWine);
        healOrLeave();
        return true;
    case 5:
        sayVoiced(hayley, "I did not know you at first.");
        sayVoiced(hayley, "Since the shrine was cleansed, all of Millbrook knows your name.");
        sayVoiced(hayley, "The town has its medicine now, and it is getting well again.");
        sayVoiced(hayley, "I have medicines and healing potions, if you need any.");
        // Goes straight on to the shop page without asking; the first choices of this path come in
        // 18.
        then(7);
        return true;
    case 7:
        openMerchantBuyPage(MerchantList);
        then(18);
        return true;
    case 6:
        sayVoiced(hayley, "I am sorry I cannot do more. Farewell.");
        end();
        return true;
    case 8:
        triggerItem(hayley, 1);
        // State 18 offers healing again, so the avatar can be healed several times in one talk.
        then(18);
        return true;
    case 10:
        sayVoiced(hayley, "Oh, I could not take that from you.");
        sayVoiced(avatar, "Please take it. Your patients need it more than I do.");
        addGesture(hayley, GiftGesture, GiftGestureDelay);
        sayVoiced(hayley, "Thank you. This will save lives.");
        // These two calls move one unit of wine from the avatar to Hayley, and the next adds 1 to
        // the avatar's maximum mana. No flag marks the gift, so it can be repeated in later talks:
        // three gifts cost 3 wine and add 3.
        removeItemQuantity(avatar, Wyvernwine, 1);
        giveItemQuantity(hayley, Wyvernwine, 1);
        adjustMaxMana(avatar, 1);
        // Returns to the short menu without a new offer of wine, even if the avatar carries more.
        healOrLeave();
        return true;
    case 18:
        sayVoiced(hayley, "Is there anything more I can do for you?");
        if (hasItem(avatar, Wyvernwine, 0) && getFlag(CompassionCleansed))
            addChoice(10, nullptr, OfferWine);
        healOrLeave();
        return true;
    case 9:
        sayVoiced(hayley, "Welcome back! Do you need healing, or some medicine?");
        addChoice(14, nullptr, HealMe);
        addChoice(13, nullptr, BuyMedicine);
        addChoice(11, nullptr, "I hope all is well with you.");
        addChoice(12, nullptr, Bye);
        offerChoices();
        return true;
    case 13:
        sayVoiced(hayley, "What would you like?");
        afterPurchase();
        // Buying medicine is left out of this list because its page has just been opened.
        addChoice(14, nullptr, HealMe);
        addChoice(11, nullptr, "I hope all is well with you.");
        addChoice(12, nullptr, Bye);
        offerChoices();
        return true;
    case 14:
        sayVoiced(hayley, "Of course.");
        afterPurchase();
        addChoice(13, nullptr, BuyMedicine);
        addChoice(11, nullptr, "I hope all is well with you.");
        addChoice(12, nullptr, Bye);
        offerChoices();
        return true;
    case 11:
        sayVoiced(hayley, "I lost a patient, a Darevuzn knight. He kept speaking of the dungeon Drakhollow.");
        // State 15 is the only way on to the fire and the village, so this question is added here
        // ahead of the shared options.
        addChoice(15, nullptr, "Do you know who he was?");
        knightOptions(false, false);
        return true;
    case 15:
        sayVoiced(hayley, "He was delirious. He spoke of an entrance to Drakhollow near the village of Dawn.");
        sayVoiced(hayley, "And of using fire to get in. None of it made any sense.");
        addJournalEntryOnce(DawnJournal,
                            makeUiLine("Injured Darevuzn knights came back from sealing the main entrance of "
                                       "Drakhollow. The dying one spoke of a secret entrance near Dawn, northwest "
                                       "of Millbrook, of fire, and of dragons."),
                            false);
        knightOptions(true, true);
        return true;
    case 16:
        sayVoiced(hayley, "He said the entrance was marked with stones.");
        sayVoiced(hayley, "And he kept speaking of fire.");
        sayVoiced(hayley, "I cannot make sense of it.");
        addJournalEntryOnce(StonesJournal, makeUiLine("The secret entrance to Drakhollow is marked with stones."),
                            false);
        knightOptions(false, true);
        return true;
    case 17:
        sayVoiced(hayley, "Dawn is an abandoned town in the northwestern mountains. They say dragons haunt it.");
        knightOptions(true, false);
        return true;
    case 12:
        sayVoiced(hayley, "Goodbye.");
        end();
        return true;
    case 100:
        // No other state leads to 100, so the dialogue has to be started in it. It speaks one or
        // two unstaged lines, depending on the cleansing, and touches neither flags nor journal.
        if (getFlag(CompassionCleansed)) {
            sayLineUnstaged(hayley, "Come into my shop, friend!");
        } else {
            sayLineUnstaged(hayley, "I cannot heal them all.");
            sayLineUnstaged(hayley, "If only I had some Wyvernwine.");
        }
        end();
        return true;
    default:
        return false;
    }
}
