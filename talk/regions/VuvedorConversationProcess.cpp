/*
 * Runs a bowyer's talk that joins gossip about a trial, a shop and paid archery training. Entry 1
 * sends the talk to 21 before the trial is complete, where questions lead through the gossip, or
 * to 19 or 20 after it, where the shop menu comes at once. Both ways can reach the training offer
 * in 11, which passes through the skill checks in 13 and 14 and the gold check in 17 before 18
 * takes payment. The small helpers queue the replies that many menus share, in the order they are
 * shown in code.
 */
#include "talk/regions/VuvedorConversationProcess.h"

namespace vuvedortalk {

constexpr int TrialComplete = 195;
constexpr int KnowsVuvedor = 208;
constexpr int JusticeCleansed = 249;
constexpr int Spoken = 754;

constexpr const char* AskName = "What is thy name?";
constexpr const char* ForNow = "Bowyer for now?";
constexpr const char* WhatSaid = "What is being said?";
constexpr const char* DoYouTest = "Dost thou test thy products?";
constexpr const char* CanTrain = "Thou canst train people?";

} // namespace vuvedortalk

VuvedorConversationProcess::VuvedorConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("VuvedorConversationProcess");
    init({Npc});
}

// Only queues the reply; offerChoices is still up to the caller, as it is with nameOrBusiness.
void VuvedorConversationProcess::goodbye()
{
    reply(4, "Goodbye.");
}

// Once he has given his name, the question for it is replaced by one about his trade. Flag 208,
// set in entry 6, makes the change last beyond that menu.
void VuvedorConversationProcess::nameOrBusiness()
{
    if (getFlag(vuvedortalk::KnowsVuvedor))
        reply(7, vuvedortalk::ForNow);
    else
        reply(6, vuvedortalk::AskName);
}

// Complete in itself: it ends with offerChoices, so the openings 19 and 20 call it last.
void VuvedorConversationProcess::shopChoices()
{
    goodbye();
    reply(9, "I would like to make a purchase.");
    reply(22, "I would like archery training.");
    offerChoices();
}

bool VuvedorConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        if (getFlag(vuvedortalk::TrialComplete))
            then(getFlag(vuvedortalk::JusticeCleansed) ? 19 : 20);
        else
            then(21);
        return true;
    case 2:
        // Greets only a stranger: the openings 19, 20 and 21 all set this flag, so after any real
        // talk this entry ends without a word.
        if (!getFlag(vuvedortalk::Spoken))
            says("Greetings, stranger.");
        end();
        return true;
    case 21:
        setFlag(vuvedortalk::Spoken);
        says("My bows work, whatever thou hast heard.");
        goodbye();
        reply(5, vuvedortalk::WhatSaid);
        reply(6, vuvedortalk::AskName);
        offerChoices();
        return true;
    case 19:
        setFlag(vuvedortalk::Spoken);
        says("Zuriv was found not guilty, as I said. The lying mages of Vezereve should be looked into.");
        says("What can I do for thee?");
        shopChoices();
        return true;
    case 20:
        setFlag(vuvedortalk::Spoken);
        says("I am glad the trial is over, though they convicted her, as I foresaw.");
        says("What can I do for thee?");
        shopChoices();
        return true;
    case 5:
        says("I am charged with misrepresentation by people who miss their targets.");
        says("I test everything I sell.");
        says("Yet I am dragged into court.");
        says("This town is mad about trials, and about the murder trial most of all.");
        says("Lawsuits put people in jail for nothing.");
        says("So now I train archers.");
        goodbye();
        nameOrBusiness();
        reply(8, vuvedortalk::DoYouTest);
        reply(11, vuvedortalk::CanTrain);
        reply(23, "The murder trial?");
        offerChoices();
        return true;
    case 6:
        says("I am Vuvedor, Thornwick's bowyer, for now.");
        // Set before any later menu calls nameOrBusiness, which from then on offers 7 in place of
        // this entry.
        setFlag(vuvedortalk::KnowsVuvedor);
        goodbye();
        reply(5, vuvedortalk::WhatSaid);
        reply(7, vuvedortalk::ForNow);
        offerChoices();
        return true;
    case 7:
        says("Business is bad. I may move to the capital.");
        says("Buy soon.");
        goodbye();
        reply(5, vuvedortalk::WhatSaid);
        reply(9, "I would like to make a purchase.");
        offerChoices();
        return true;
    case 8:
        says("Come out back and test the bows thyself.");
        goodbye();
        nameOrBusiness();
        reply(11, vuvedortalk::CanTrain);
        offerChoices();
        return true;
    case 9:
        says("What wouldst thou buy?");
        // The question has an entry to itself and the buy page opens in the next one; after the
        // purchase the talk ends rather than returning to a menu.
        then(10);
        return true;
    case 10:
        openMerchantBuyPage(Bows);
        end();
        return true;
    // The gossip menus reach this offer through 11 and the shop menu through 22, so both numbers
    // must stay valid.
    case 11:
    case 22:
        says("I teach my flaming arrow shot, for 2000 gold.");
        says("Art thou interested?");
        reply(12, "No, that is too expensive.");
        reply(13, "Yes.");
        offerChoices();
        return true;
    case 12:
        end();
        return true;
    case 13:
        // Being too weak is ruled out before being too good. Dexterity 2 with ranged 1 goes on to
        // 14, while dexterity 1 with ranged 3 is turned away in 15.
        then(getDexterityLevel(avatarRecord()) < 2 || getRangedLevel() < 1 ? 15 : 14);
        return true;
    case 14:
        // Only ranged levels below 2 are taught here, and 13 has already turned away those below
        // 1. Level 1 goes on to the price, and level 2 is told in 16 that there is nothing left to
        // learn.
        then(getRangedLevel() < 2 ? 17 : 16);
        return true;
    case 15:
        says("Thou art not ready.");
        says("Practise first, then come back.");
        end();
        return true;
    case 16:
        says("I have nothing to teach so good an archer.");
        goodbye();
        // After the trial the gossip is out of date, so the menu offers the shop instead.
        if (getFlag(vuvedortalk::TrialComplete)) {
            reply(9, "I would like to make a purchase.");
        } else {
            reply(5, vuvedortalk::WhatSaid);
            reply(7, vuvedortalk::ForNow);
        }
        offerChoices();
        return true;
    case 17:
        says("The price is 2000 gold.");
        // The same as at least 2000: 2000 passes and 1999 does not. The price is also written out
        // in the lines of 11 and 17, which must follow any change to TrainingPrice.
        if (countItem(avatarRecord(), GoldType) > TrainingPrice - 1) {
            then(18);
        } else {
            ScriptedDialogue::says(0, "I do not have enough gold.");
            says("Then I cannot train thee.");
            end();
        }
        return true;
    case 18:
        // Relies on the count made in 17, the one entry that leads here. The gold is moved and not
        // just removed: the same amount goes to participant 0.
        removeItemQuantity(avatarRecord(), GoldType, TrainingPrice);
        giveItemQuantity(getParticipant(0), GoldType, TrainingPrice);
        says("Let us go out back and practise.", 126);
        addGesture(avatarRecord(), 125, 0);
        // Raised before the practice scene, so the lesson is already learned when 26 and 100 run.
        // If the level is now 2, a new request ends in 16 and no second payment is taken.
        raiseRangedLevel();
        then(26);
        return true;
    case 26:
        // Kept apart from 18 so that the trigger comes only after the payment and the raise, and
        // before the praise in 100.
        triggerItem(getParticipant(0), 1);
        then(100);
        return true;
    case 100:
        says("Fine shooting!");
        end();
        return true;
    case 23:
        says("Everyone is mad about the Zuriv woman, said to have murdered the Gargoyles, without proof.");
        says("She will be condemned, though I think her innocent.");
        goodbye();
        // The replies follow what is known: his name may or may not have been given by now, and
        // the question about her guilt is offered only from this entry.
        nameOrBusiness();
        reply(8, vuvedortalk::DoYouTest);
        reply(11, vuvedortalk::CanTrain);
        reply(24, "Thou dost not think she is guilty?");
        offerChoices();
        return true;
    case 24:
        says("Of course not.");
        says("The deceitful mages of Vezereve did it, and they should burn instead.");
        goodbye();
        nameOrBusiness();
        reply(8, vuvedortalk::DoYouTest);
        reply(11, vuvedortalk::CanTrain);
        offerChoices();
        return true;
    case 4:
        says("Goodbye.");
        end();
        return true;
    default:
        // Tells the caller that the number is not one of this talk's entries; handled entries
        // return true even when they end the talk.
        return false;
    }
}
