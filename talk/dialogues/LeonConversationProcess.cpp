/*
 * Runs a bow seller's talk, which combines a shop with a paid archery lesson. Step 1 looks at
 * where he stands: away from the shop he says a few lines and ends, inside it he opens the menu
 * built by tradeMenu(). Buying and selling return to that menu through step 15, while the lesson
 * passes through checks of skill and gold before the level is raised and a trigger is sent. Two
 * flags remember the introduction and the first welcome in the shop.
 */
#include "talk/dialogues/LeonConversationProcess.h"

namespace leontalk {

// Kept apart from MetLeon because he can be met in town first: he then skips his introduction in
// the shop, yet entry 100 still gives the first welcome there.
constexpr int GreetedInShop = 67;
constexpr int MetLeon = 68;
constexpr int GiverGesture = 125;
constexpr int TakerGesture = 126;

} // namespace leontalk

LeonConversationProcess::LeonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("LeonConversationProcess");
    init({Npc});
}

void LeonConversationProcess::tradeMenu(bool withTraining)
{
    // An avatar at ranged level 0 is led to the offer in step 7, one at level 1 or above to step
    // 13, where he has nothing left to teach.
    if (withTraining)
        addChoice(getRangedLevel() < 1 ? 7 : 13, nullptr, "Could you train me with the bow?");
    addChoice(4, nullptr, "I would like to see your wares.");
    // The selling choice is left out when the avatar carries nothing on his list, so step 6 is not
    // offered with nothing to sell.
    if (hasGoodsForMerchant(SellList))
        addChoice(6, nullptr, "I would like to sell some items.");
    addChoice(5, nullptr, "No thank you, I must be going.");
    offerChoices();
}

bool LeonConversationProcess::step(std::int32_t current)
{
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        if (!isSpeakerInArea(ShopArea)) {
            if (isSpeakerInArea(SpeechSquare)) {
                says(Npc, "A fine speech, was it not?");
                says(Npc, "I am Leon, the town's boyer.");
                says(Npc, "Farewell.");
            } else {
                says(Npc, "Hello.");
                if (getFlag(leontalk::MetLeon))
                    says(Npc, "Do visit my shop.");
                else
                    says(Npc, "I am Leon, the town's boyer.");
                says(Npc, "I must get back to my shop.");
            }
            setFlag(leontalk::MetLeon);
            end();
            return true;
        }
        if (!getFlag(leontalk::MetLeon)) {
            says(Npc, "I am Leon. I sell bows and arrows.");
            setFlag(leontalk::MetLeon);
        }
        says(Npc, "I have a range out back where I train archers.");
        says(Npc, "Or have a look at my goods.");
        tradeMenu(true);
        return true;
    case 2:
        saysUnstaged(Npc, "Hello there.", true);
        end();
        return true;
    case 100:
        if (isSpeakerInArea(ShopArea)) {
            if (getFlag(leontalk::GreetedInShop)) {
                saysUnstaged(Npc, "Welcome back.", true);
            } else {
                saysUnstaged(Npc, "Ah, you found my shop! Welcome.", true);
                setFlag(leontalk::GreetedInShop);
            }
        }
        end();
        return true;
    case 4:
        openMerchantBuyPage(BuyList);
        then(15);
        return true;
    case 6:
        openMerchantSellPage(SellList);
        // Both merchant pages continue at step 15, whose menu lists training again even if it was
        // left out before.
        then(15);
        return true;
    case 15:
        says(Npc, "Anything else?");
        tradeMenu(true);
        return true;
    case 5:
        says(Npc, "Farewell.");
        end();
        return true;
    case 7:
        says(Npc, "I can teach you the triple shot for 300 gold.");
        addChoice(9, nullptr, "That sounds fine.");
        addChoice(8, nullptr, "No, thank you.");
        offerChoices();
        return true;
    case 8:
        says(Npc, "Let me know if you change your mind.");
        // Training is left out right after it was declined or refused, so the same question does
        // not come straight back.
        tradeMenu(false);
        return true;
    case 9:
        says(Npc, "Let me take a look at you.");
        then(getDexterityLevel(avatar) >= 1 ? 11 : 10);
        return true;
    case 10:
        says(Npc, "You need more practice first.");
        says(Npc, "Go adventuring, then come back.");
        tradeMenu(false);
        return true;
    case 11:
        // The level is checked again before any gold is taken; a level other than 0 goes to step
        // 13 without payment.
        then(getRangedLevel() != 0 ? 13 : 12);
        return true;
    case 12:
        says(Npc, "That will be 300 gold.");
        // Exactly LessonPrice is enough. The sum is also written out in the spoken lines here and
        // in step 7, so a new price means changing those too.
        if (countItem(avatar, GoldType) >= LessonPrice) {
            addGesture(avatar, leontalk::GiverGesture, 0);
            addGesture(getParticipant(0), leontalk::TakerGesture, 0);
            // The gold moves from the avatar to the teacher in equal amounts, and only after the
            // check above has passed.
            removeItemQuantity(avatar, GoldType, LessonPrice);
            giveItemQuantity(getParticipant(0), GoldType, LessonPrice);
            then(14);
        } else {
            avatarSays("I do not have 300 gold.");
            says(Npc, "I do not train for free.");
            end();
        }
        return true;
    case 13:
        says(Npc, "I have nothing more to teach you.");
        says(Npc, "Seek out the master archer in Thornwick.");
        tradeMenu(false);
        return true;
    case 14:
        says(Npc, "Come out to the range.");
        says(Npc, "First, relax your grip.");
        // Step 14 follows only from the payment in step 12. The level rises before step 16 sends
        // the trigger, so the skill is already gained when the trigger fires.
        raiseRangedLevel();
        then(16);
        return true;
    case 16:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 101:
        says(Npc, "That is all for today. Keep practising.");
        end();
        return true;
    default:
        return false;
    }
}
