/*
 * Plays a shopkeeper's talk that loops between a menu and her trade pages until the player wants
 * nothing more. One story flag switches both of her lists, and step 100 is a separate entry with a
 * brief greeting.
 */
#include "talk/dialogues/OlwynConversationProcess.h"

namespace olwyntalk {

constexpr int DrawnToGorvath = 12;
constexpr int VoyageBegun = 750;

constexpr std::int32_t Wares = 4;
constexpr std::int32_t Sell = 6;
constexpr std::int32_t Nothing = 7;

} // namespace olwyntalk

OlwynConversationProcess::OlwynConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("OlwynConversationProcess");
    init({Npc});
}

// Builds the menu shared by steps 1, 5 and 8. Only step 1 passes true, so the question about the
// avatar's name is offered just at the start.
void OlwynConversationProcess::offers(bool howKnown)
{
    const bool late = getFlag(olwyntalk::DrawnToGorvath);
    addChoice(olwyntalk::Wares, nullptr, "Show me your wares.");
    // The list must match the one the Sell step opens: 190 before the flag is set, 191 after.
    if (hasGoodsForMerchant(late ? 191 : 190))
        addChoice(olwyntalk::Sell, nullptr, "I would like to sell some items.");
    if (howKnown)
        addChoice(5, nullptr, "How did you know I am the Avatar?");
    addChoice(olwyntalk::Nothing, nullptr, "Nothing today, good lady.");
    offerChoices();
}

bool OlwynConversationProcess::step(std::int32_t current)
{
    const bool late = getFlag(olwyntalk::DrawnToGorvath);
    switch (current) {
    case 1:
        says(Npc, "Welcome, Avatar! Have a look at my goods.");
        offers(true);
        return true;
    case 5:
        says(Npc, "Word spreads quickly.");
        says(Npc, "And I am so excited to have you back!");
        offers(false);
        return true;
    case olwyntalk::Wares:
        // Stock follows the same flag: 188 early, 189 late.
        openMerchantBuyPage(late ? 189 : 188);
        then(8);
        return true;
    case olwyntalk::Sell:
        openMerchantSellPage(late ? 191 : 190);
        then(8);
        return true;
    case 8:
        says(Npc, "Is there anything else?");
        offers(false);
        return true;
    case olwyntalk::Nothing:
        // Once the voyage has begun she skips the hint about Scornhold.
        if (getFlag(olwyntalk::VoyageBegun)) {
            says(Npc, "Goodbye.");
        } else {
            says(Npc, "If you go into Scornhold, look out for valuable equipment.");
            says(Npc, "I sold my best stock to a band that went down there and never came back.");
            says(Npc, "Bring it to me and I will pay a fair price.");
        }
        end();
        return true;
    case 100:
        saysUnstaged(Npc, "Hello, Avatar!", true);
        end();
        return true;
    default:
        return false;
    }
}
