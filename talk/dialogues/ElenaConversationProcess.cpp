/*
 * Plays a shopkeeper's talk as numbered entries: step speaks the entry it is given, then names the
 * next with then, offers choices that each carry a target entry, or ends the talk.
 * SacrificeCleansed splits the talk in two. While it is unset, entry 14 opens a round of
 * questions, and trade through 20 or 24 comes back to 16; once it is set, entry 13 opens the sale,
 * and trade through 22 or 23 comes back to 19. No entry leads from one half to the other, so the
 * two sets of merchant pages stay apart.
 */
#include "talk/dialogues/ElenaConversationProcess.h"

namespace {

constexpr const char* WhatIsRomBaro = "What is the Rom Baro?";
constexpr const char* SigilAndMantra = "Do you know about the sigil and the mantra?";
constexpr const char* WhoAreYou = "And who are you?";
constexpr const char* Goodbye = "Thank you, goodbye.";

} // namespace

ElenaConversationProcess::ElenaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RerovDialogue(item, other, a, b)
{
    setName("ElenaConversationProcess");
    // Npc is the one participant listed, so getParticipant(0) in step is her record.
    init({Npc});
}

// Closes entries 13 and 19 with the same menu; just the wording of the browsing choice differs. It
// calls offerChoices itself, so a caller speaks its lines first and adds no choices afterwards.
void ElenaConversationProcess::saleOptions(const char* look)
{
    addChoice(23, nullptr, look);
    sellOption(22, BuysAfter);
    addChoice(10, nullptr, "I don't care to buy or sell. Farewell.");
    offerChoices();
}

bool ElenaConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The area test is on her, not on the avatar: away from ShopArea she trades with nobody.
        if (isNpcInArea(getParticipant(0), ShopArea)) {
            then(getFlag(SacrificeCleansed) ? 13 : 14);
        } else {
            saysUnstaged(Npc, "Visit my shop later, stranger.", true);
            end();
        }
        return true;
    case 100:
        // Same split as entry 1, but it leads to passing remarks without choices, and outside the
        // shop she says nothing.
        if (isNpcInArea(getParticipant(0), ShopArea))
            then(getFlag(SacrificeCleansed) ? 11 : 12);
        else
            end();
        return true;
    case 11:
        saysUnstaged(Npc, "A sale! A sale on magic items!", true);
        end();
        return true;
    case 12:
        saysUnstaged(Npc, "Stranger! Come away from Irina's door and into my shop.", true);
        if (getWeatherAtSpeaker() != 0)
            saysUnstaged(Npc, "Come in out of the weather.", true);
        end();
        return true;
    case 14:
        says(Npc, "Irina is a spoilt hussy, all because her father is the Rom Baro.");
        says(Npc, "Do not break anything.");
        says(Npc, "You break it, you buy it.");
        addChoice(17, nullptr, WhatIsRomBaro);
        addChoice(5, nullptr, SigilAndMantra);
        addChoice(4, nullptr, WhoAreYou);
        addChoice(15, nullptr, Goodbye);
        offerChoices();
        return true;
    case 4:
        says(Npc, "I am Elena. I buy and sell magic items.");
        addChoice(17, nullptr, WhatIsRomBaro);
        addChoice(5, nullptr, SigilAndMantra);
        // This reply reaches the goods in two steps: 21 speaks a line, then 24 opens the buy page.
        addChoice(21, nullptr, "Certainly.");
        sellOption(20, BuysBefore);
        addChoice(15, nullptr, Goodbye);
        offerChoices();
        return true;
    case 5:
        says(Npc, "I wish I had them. They would sell for much money.");
        addChoice(18, nullptr, "You'd sell the sigil?");
        addChoice(17, nullptr, WhatIsRomBaro);
        addChoice(4, nullptr, WhoAreYou);
        addChoice(15, nullptr, Goodbye);
        offerChoices();
        return true;
    case 17:
        says(Npc, "The Rom Baro leads the gypsies. Irina is his daughter.");
        addChoice(5, nullptr, SigilAndMantra);
        addChoice(4, nullptr, WhoAreYou);
        addChoice(15, nullptr, Goodbye);
        offerChoices();
        return true;
    case 18:
        says(Npc, "I must earn money like everyone. For the right price I would sell almost anything.");
        addChoice(17, nullptr, WhatIsRomBaro);
        addChoice(4, nullptr, WhoAreYou);
        addChoice(15, nullptr, Goodbye);
        offerChoices();
        return true;
    case 21:
        says(Npc, "Only the finest goods at the best prices.");
        then(24);
        return true;
    case 24:
        openMerchantBuyPage(SellsBefore);
        // Naming 16 after the page brings buying and selling back to one shared closing menu.
        then(16);
        return true;
    case 20:
        openMerchantSellPage(BuysBefore);
        then(16);
        return true;
    case 16:
        says(Npc, "Thank you for your business.");
        // Her introduction is left out here, and the trade choices sit in entry 4 alone, so a
        // second purchase goes round by a question: 16, 17, 4, 21, 24.
        addChoice(17, nullptr, WhatIsRomBaro);
        addChoice(5, nullptr, SigilAndMantra);
        addChoice(15, nullptr, Goodbye);
        offerChoices();
        return true;
    case 15:
        says(Npc, "Next time you should buy something.");
        end();
        return true;
    case 13:
        says(Npc, "I have lowered my prices, and I buy any magic item.");
        says(0, "Are you having a sale?");
        says(Npc, "I am, to make up for years of greed.");
        says(Npc, "It is the good thing to do.");
        // An extra line on top of the sale talk; the menu that follows is the same either way.
        if (getFlag(RomBaroDied))
            says(Npc, "The Rom Baro's sacrifice inspired me. Poor Irina.");
        saleOptions("Show me your wares.");
        return true;
    case 23:
        openMerchantBuyPage(SellsAfter);
        then(19);
        return true;
    case 22:
        openMerchantSellPage(BuysAfter);
        then(19);
        return true;
    case 19:
        says(Npc, "Anything else?");
        saleOptions("I'd like to take a look at your wares.");
        return true;
    default:
        return false;
    }
}
