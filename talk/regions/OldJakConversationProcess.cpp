/*
 * Runs a shop conversation around a hub, step 5, to which buying, selling and declined training
 * return. Training goes through step 13, which picks the price, then step 8 or 11, which compares
 * it with the gold held, and then train(), which tests dexterity, takes the payment and raises the
 * skill. That order matters, because train() leaves the gold check to the step before it.
 */
#include "talk/regions/OldJakConversationProcess.h"

namespace oldjaktalk {

constexpr int DemonsSlain = 93;
constexpr int ValorCleansed = 123;
constexpr int Trainable = 1;

constexpr const char* NotEnough = "I do not have enough money.";

} // namespace oldjaktalk

OldJakConversationProcess::OldJakConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("OldJakConversationProcess");
    init({Npc});
}

bool OldJakConversationProcess::train(int price)
{
    NPCRecord* avatar = avatarRecord();
    // The refusal comes before the payment: with dexterity 1 and 2000 gold the avatar may accept
    // the price, but is turned away with the gold untouched.
    if (getDexterityLevel(avatar) < 2) {
        says("Thou art not yet dexterous enough.");
        end();
        return true;
    }
    // The gold is not counted again here. Steps 8 and 11 offer the accepting reply only when the
    // price can be paid, and a new caller must do the same.
    removeItemQuantity(avatar, GoldType, price);
    says("Strike from the shoulder, not the wrist.");
    says("Follow through, and recover at once.");
    raiseOneHandedLevel();
    then(14);
    return true;
}

bool OldJakConversationProcess::step(std::int32_t current)
{
    // Read afresh on every step, so the price steps see what is left after any shopping.
    const int gold = countItem(avatarRecord(), GoldType);
    switch (current) {
    case 1:
        // This flag outranks the demons in the greeting only; step 13 still grants the lower price
        // when both are set.
        if (getFlag(oldjaktalk::ValorCleansed)) {
            says("Bless thee, Avatar.");
            says("Wouldst thou see my wares?");
        } else if (getFlag(oldjaktalk::DemonsSlain)) {
            if (getOneHandedLevel() < 2)
                says("For slaying the demons, I offer thee a discount on training.");
            else
                says("I hope the training helped thee.");
        } else {
            says("Greetings, traveller.");
            says("I am Old Jak.");
            says("Wouldst thou see my wares?");
            if (getOneHandedLevel() == oldjaktalk::Trainable)
                says("I can also train thee with a sword.");
        }
        then(5);
        return true;
    case 4:
        openMerchantBuyPage(Wares);
        says("Anything else?");
        then(5);
        return true;
    case 5:
        reply(7, "No thanks, I am going.");
        // The hub tests goods and skill on each return, so selling the last item or finishing the
        // training drops the matching reply.
        if (hasGoodsForMerchant(Buys))
            reply(6, "I would like to sell some items.");
        reply(4, "Let me see thy wares.");
        if (getOneHandedLevel() == oldjaktalk::Trainable)
            reply(13, "I would like training.");
        offerChoices();
        return true;
    case 6:
        openMerchantSellPage(Buys);
        says("Anything else?");
        then(5);
        return true;
    case 7:
        end();
        return true;
    case 8:
        says("Training costs 2000 gold.");
        if (gold < Price) {
            reply(9, oldjaktalk::NotEnough);
        } else {
            reply(9, "Not now.");
            reply(10, "That sounds fair.");
        }
        offerChoices();
        return true;
    case 9:
        says("Something else?");
        then(5);
        return true;
    case 10:
        return train(Price);
    case 11:
        says("As thanks for the demons, 1500 gold.");
        // Same as holding at least the price: 1500 gold passes, 1499 leaves just the refusal.
        if (gold > ThanksPrice - 1) {
            reply(9, "Not now.");
            reply(12, "That sounds fair.");
        } else {
            reply(9, oldjaktalk::NotEnough);
        }
        offerChoices();
        return true;
    case 12:
        return train(ThanksPrice);
    case 13:
        // One training reply serves both prices: 1500 gold through step 11 after the demons,
        // otherwise 2000 through step 8.
        then(getFlag(oldjaktalk::DemonsSlain) ? 11 : 8);
        return true;
    case 14:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 100:
        says("Thou learnest quickly.");
        end();
        return true;
    default:
        return false;
    }
}
