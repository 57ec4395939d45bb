/*
 * Runs a shopkeeper's talk as numbered steps: step() speaks the lines for one number, then names
 * the next step, offers choices that carry step numbers, or ends. Step 1 picks the branch by
 * SacrificeCleansed: 9 leads into the earlier talk and merchant lists, 10 into the later ones, and
 * both can reach the farewell in step 8. The menu helpers serve the earlier branch. shopMenu()
 * offers the choices it adds, but after buyAndSell() or planOrRaxos() the caller has to call
 * offerChoices() itself.
 */
#include "talk/dialogues/IreneConversationProcess.h"

namespace irenetalk {

constexpr int GuildMark = 338;
// While this flag is clear, the menu of step 7 leaves out the plan question, and planOrRaxos()
// adds the question about Raxos instead.
constexpr int PlanExplained = 455;
constexpr int GeniusJournal = 615;

constexpr const char* Buy = "I'd like to buy an item.";
constexpr const char* AlrightBuy = "Alright, I'll buy something.";
constexpr const char* WhatHappened = "What has happened to this town?";
constexpr const char* NotInterested = "No thanks, not interested. Farewell.";
constexpr const char* NoThankYou = "No, thank you.";
constexpr const char* Riots = "There were riots here?";
constexpr const char* PlanQuestion = "What do you think of the First Citizen's plan of a human sacrifice?";

} // namespace irenetalk

IreneConversationProcess::IreneConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RerovDialogue(item, other, a, b)
{
    setName("IreneConversationProcess");
    init({Npc});
}

// Adds the two trade choices and leaves the menu open, so that steps 6, 12, 13 and 14 can add
// their own topics before they call offerChoices().
void IreneConversationProcess::buyAndSell()
{
    addChoice(17, nullptr, irenetalk::AlrightBuy);
    // The list named here has to agree with the page the choice ends in: 18 goes on to 16, which
    // opens the sell page with BuysBefore, 344.
    sellOption(18, BuysBefore);
}

// Completes the menu, so a caller adds nothing after it. With true the choices lead to 17, 18, 15,
// 6 and 8; with false 15 is left out, as steps 15 and 21 ask for.
void IreneConversationProcess::shopMenu(bool withPlan)
{
    addChoice(17, nullptr, irenetalk::Buy);
    sellOption(18, BuysBefore);
    if (withPlan)
        addChoice(15, nullptr, irenetalk::PlanQuestion);
    addChoice(6, nullptr, irenetalk::WhatHappened);
    addChoice(8, nullptr, irenetalk::NotInterested);
    offerChoices();
}

void IreneConversationProcess::planOrRaxos()
{
    if (getFlag(irenetalk::PlanExplained))
        addChoice(15, nullptr, irenetalk::PlanQuestion);
    else
        addChoice(13, nullptr, "Who is Raxos?");
}

bool IreneConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        then(getFlag(SacrificeCleansed) ? 10 : 9);
        return true;
    case 23:
        saysUnstaged(Npc, "Fine wares! The finest wares in Lakemere!", true);
        end();
        return true;
    case 9:
        // The mark adds a line of greeting and nothing else: with or without it the talk goes on
        // to step 7 and the same menu.
        if (getFlag(irenetalk::GuildMark))
            says(Npc, "I see you bear the mark of the guild. For you, only my finest.");
        then(7);
        return true;
    case 7:
        says(Npc, "I buy and I sell. Would you like to see?");
        shopMenu(getFlag(irenetalk::PlanExplained));
        return true;
    case 8:
        says(Npc, "You do not know what you miss. Come back when you are in need.");
        end();
        return true;
    case 6:
        says(Npc, "When the column appeared, riots and looting broke out.");
        says(Npc, "Then Raxos brought order.");
        says(Npc, "Now, would you not like to buy something?");
        buyAndSell();
        planOrRaxos();
        addChoice(12, nullptr, irenetalk::Riots);
        addChoice(5, nullptr, irenetalk::NoThankYou);
        offerChoices();
        return true;
    case 12:
        says(Npc, "Before Raxos brought order, people killed each other in the streets.");
        says(Npc, "I picked up some nice things from the dead.");
        says(Npc, "Do you have anything to give me?");
        buyAndSell();
        addChoice(14, nullptr, "You took things from dead people?");
        planOrRaxos();
        addChoice(5, nullptr, "No, I do not.");
        offerChoices();
        return true;
    case 14:
        says(Npc, "The dead did not need them.");
        buyAndSell();
        planOrRaxos();
        addChoice(5, nullptr, irenetalk::NoThankYou);
        offerChoices();
        return true;
    case 13:
        says(Npc, "Raxos is the First Citizen.");
        says(Npc, "A reluctant hero, and a genius.");
        says(Npc, "Go and speak to him.");
        // Step 13 can come round again within one talk, from 13 to 12 and back while PlanExplained
        // is clear, so the entry goes through journalOnce().
        journalOnce(irenetalk::GeniusJournal, "Irene of Lakemere calls Raxos a genius for his idea of a sacrifice.");
        buyAndSell();
        addChoice(12, nullptr, irenetalk::Riots);
        addChoice(5, nullptr, irenetalk::NoThankYou);
        offerChoices();
        return true;
    case 15:
        says(Npc, "The plan is brilliant.");
        says(Npc, "What better way to repair the shrine of sacrifice than the greatest sacrifice?");
        shopMenu(false);
        return true;
    case 4:
        says(Npc, "I will tell you no more.");
        says(Npc, "But look at my beautiful items.");
        addChoice(17, nullptr, irenetalk::Buy);
        // The sell choice has its own wording here and is added directly, but it leads to the same
        // step 18 as sellOption() does in the other earlier menus.
        addChoice(18, nullptr, "I would like to sell some items.");
        addChoice(5, nullptr, irenetalk::NoThankYou);
        offerChoices();
        return true;
    case 18:
        says(Npc, "Better to sell here than to the gypsies of Rerov.");
        says(Npc, "What would you sell?");
        then(16);
        return true;
    case 16:
        openMerchantSellPage(BuysBefore);
        // Both trade pages of the earlier branch return to 21, whose menu offers trade again, so
        // the avatar can buy and sell in turn until another topic or the farewell is chosen.
        then(21);
        return true;
    case 17:
        openMerchantBuyPage(SellsBefore);
        then(21);
        return true;
    case 21:
        says(Npc, "Anything else?");
        shopMenu(false);
        return true;
    case 10:
        says(Npc, "Thank you for repairing the shrine and showing us our error. Can I help you?");
        // The later branch has its own trade steps: 19 opens SellsAfter, 214, and 20 opens
        // BuysAfter, 221. Offering 17 or 18 here would open the earlier lists and lead through 21
        // back into the earlier menu.
        addChoice(19, nullptr, irenetalk::Buy);
        sellOption(20, BuysAfter);
        addChoice(11, nullptr, "So you see that you were wrong?");
        addChoice(8, nullptr, "No thanks. Farewell.");
        offerChoices();
        return true;
    case 11:
        says(Npc, "What were we thinking, following Raxos?");
        says(Npc, "What may I do for you?");
        addChoice(19, nullptr, irenetalk::Buy);
        sellOption(20, BuysAfter);
        addChoice(8, nullptr, "No thanks. Farewell.");
        offerChoices();
        return true;
    case 19:
        openMerchantBuyPage(SellsAfter);
        then(22);
        return true;
    case 20:
        openMerchantSellPage(BuysAfter);
        then(22);
        return true;
    case 22:
        says(Npc, "Anything else?");
        addChoice(19, nullptr, irenetalk::Buy);
        sellOption(20, BuysAfter);
        addChoice(8, nullptr, irenetalk::NotInterested);
        offerChoices();
        return true;
    default:
        return false;
    }
}
