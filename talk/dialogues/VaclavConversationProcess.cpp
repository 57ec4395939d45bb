/*
 * Runs the smith's talk and shop in two forms, chosen by SacrificeCleansed. While it is clear,
 * step 7 opens the trade and 28, 27 and 22 loop over the Before lists; once it is set, step 6 does
 * so and 30, 29 and 23 loop over the After lists. The breastplate links the two: 21 and 24 sell
 * and record it, and that flag later opens his confession and gift from 15 on. buyAgain() and
 * shopAfter() build the choices these steps share.
 */
#include "talk/dialogues/VaclavConversationProcess.h"

namespace {

// Set in 24; it withdraws the offer in 13 and leads 15 on to the confession in 16.
constexpr int BoughtBreastplate = 477;
constexpr int BreastplateJournal = 618;

constexpr const char* GotToGo = "I've got to go.";
constexpr const char* BuySome = "I would like to buy some items.";
constexpr const char* WillBuyIt = "Yes, Vaclav, I will buy it.";
constexpr const char* NoFarewell = "No, thank you. Farewell.";

} // namespace

VaclavConversationProcess::VaclavConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RerovDialogue(item, other, a, b)
{
    setName("VaclavConversationProcess");
    init({Npc});
}

// Presents the choices itself, so a caller must add its own beforehand, as 22 does with the
// question about prices.
void VaclavConversationProcess::buyAgain(std::int32_t buy, const char* text)
{
    addChoice(buy, nullptr, text);
    sellOption(27, BuysBefore);
    addChoice(8, nullptr, GotToGo);
    offerChoices();
}

// Only adds choices: the caller appends its way out (19) and must then call offerChoices() itself.
void VaclavConversationProcess::shopAfter()
{
    addChoice(30, nullptr, BuySome);
    sellOption(29, BuysAfter);
}

bool VaclavConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        then(getFlag(SacrificeCleansed) ? 6 : 7);
        return true;
    // A passing remark without trade: both branches end after the greeting. The line about rain
    // comes only before the sacrifice is cleansed and when the weather value is not 0.
    case 31:
        if (getFlag(SacrificeCleansed)) {
            then(4);
        } else {
            if (getWeatherAtSpeaker() != 0)
                saysUnstaged(Npc, "The rain is good for the forge.", true);
            then(5);
        }
        return true;
    case 4:
        says(Npc, "Come, stranger, and benefit from my low prices!");
        end();
        return true;
    case 5:
        saysUnstaged(Npc, "Greetings, stranger.", true);
        end();
        return true;
    case 7:
        says(Npc, "Morganna said you would come. I am Vaclav, the smith.");
        says(Npc, "My work beats the shoddy work of Lakemere.");
        says(Npc, "And my prices are the best.");
        addChoice(28, nullptr, "Since this is a special sale, I'll buy.");
        sellOption(27, BuysBefore);
        addChoice(13, nullptr, "Do you know about the sigil and the mantra?");
        addChoice(8, nullptr, GotToGo);
        offerChoices();
        return true;
    case 28:
        openMerchantBuyPage(SellsBefore);
        // Queued whatever came of the page, so he asks for more even if nothing was bought.
        then(22);
        return true;
    case 27:
        openMerchantSellPage(BuysBefore);
        then(22);
        return true;
    case 22:
        says(Npc, "My items are the best. Surely you want more?");
        addChoice(11, nullptr, "These prices seem oddly high.");
        buyAgain(28, "I'd like to buy something else.");
        return true;
    case 11:
        says(Npc, "High prices you find in Lakemere, not here.");
        addChoice(13, nullptr, "Do you know about the sigil and the mantra?");
        buyAgain(28, "Thank you, I will buy.");
        return true;
    case 13:
        says(Npc, "Are you trying to get me killed?");
        // Once the breastplate is bought, only his retort and the usual buy, sell and leave
        // choices remain.
        if (!getFlag(BoughtBreastplate)) {
            says(Npc, "Forget such things. Look at this instead:");
            says(Npc, "a gypsy breastplate,");
            says(Npc, "made of special gypsy steel!");
            addChoice(21, nullptr, WillBuyIt);
            addChoice(12, nullptr, NoFarewell);
        }
        buyAgain(28, BuySome);
        return true;
    case 21:
        openMerchantBuyPage(BreastplateList);
        then(24);
        return true;
    case 24:
        // The page gives no result here, so the purchase is judged by what the avatar carries. If
        // he leaves without a breastplate, the flag stays clear, nothing is written in the journal
        // and step 13 makes the offer again.
        if (hasItem(avatarRecord(), Breastplate, 0)) {
            setFlag(BoughtBreastplate);
            journalOnce(BreastplateJournal, "I bought a gypsy breastplate from Vaclav, the smith of the gypsy camp.");
        }
        end();
        return true;
    case 9:
        addChoice(10, nullptr, WillBuyIt);
        addChoice(12, nullptr, NoFarewell);
        offerChoices();
        return true;
    case 6:
        says(Npc, "What can I do for you today?");
        shopAfter();
        addChoice(15, nullptr, "How do you feel about the Rom Baro's sacrifice?");
        addChoice(19, nullptr, "I don't believe I will buy anything today.");
        offerChoices();
        return true;
    case 15:
        says(Npc, "The Rom Baro was brave. Would I choose so bravely?");
        // Must come before the shop choices are added, since this path moves on to 16 without
        // presenting any.
        if (getFlag(BoughtBreastplate)) {
            then(16);
            return true;
        }
        says(Npc, "But buy something, stranger.");
        shopAfter();
        addChoice(19, nullptr, "I don't believe I will buy anything.");
        offerChoices();
        return true;
    case 16:
        says(Npc, "I sold you a breastplate I knew was no good.");
        says(Npc, "And I spoke ill of the craft of Lakemere.");
        says(Npc, "May I offer you a gift to make up for it?");
        addChoice(26, nullptr, "Yes, please.");
        addChoice(20, nullptr, "No, thank you. I must be going.");
        offerChoices();
        return true;
    case 26:
        // The gift is handed to the smith's trigger, number 1; the thanks follow in 25, spoken by
        // the avatar as NPC 0.
        triggerItem(getParticipant(0), 1);
        then(25);
        return true;
    case 25:
        says(0, "Thank you, Vaclav. Farewell.");
        end();
        return true;
    case 20:
        says(Npc, "Suit yourself. Goodbye.");
        end();
        return true;
    case 30:
        openMerchantBuyPage(SellsAfter);
        says(Npc, "Thank you for a good purchase.");
        then(23);
        return true;
    case 29:
        openMerchantSellPage(BuysAfter);
        then(23);
        return true;
    // Both After pages return here, so trading can go on until the avatar picks 19.
    case 23:
        says(Npc, "Anything else?");
        shopAfter();
        addChoice(19, nullptr, "I don't believe I will buy anything.");
        offerChoices();
        return true;
    case 19:
        says(Npc, "Fine.");
        end();
        return true;
    default:
        return false;
    }
}
