/*
 * Picks a talk by the area the speaker stands in and by flags for what has already been said. In
 * the shop, the talk circles through one menu, built by shopSet, until the player declines; the
 * trade steps come back to it through step 12. Outside, the steps speak and end without a menu.
 * The flags outlast a talk, so the first visit and the first meeting on the square differ from
 * later ones.
 */
#include "talk/dialogues/BaileyConversationProcess.h"

namespace {

constexpr int FirstOutfitterConvo = 27;
constexpr int BaileyNameKnown = 399;
constexpr int BaileyFirstConvo = 415;
constexpr int BaileyGesture = 130;

// These are step numbers, used both as the target of a choice and as the selector for shopSet's
// middle option, so they must match the cases 10 and 5 below.
constexpr std::int32_t AskWhatSold = 10;
constexpr std::int32_t BuySupplies = 5;

} // namespace

BaileyConversationProcess::BaileyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("BaileyConversationProcess");
    init({Npc});
}

bool BaileyConversationProcess::step(std::int32_t current)
{
    NPCRecord* bailey = getParticipant(0);
    // The shop's options; the name is asked only until he has told it (nameState 0: not offered).
    auto shopSet = [this](std::int32_t nameState, std::int32_t middle) {
        if (nameState != 0 && !getFlag(BaileyNameKnown))
            addChoice(nameState, nullptr, "What is your name?");
        if (middle == AskWhatSold)
            addChoice(AskWhatSold, nullptr, "What do you sell?");
        else
            addChoice(BuySupplies, nullptr, "I would like to buy supplies.");
        // The check runs whenever the menu is built, so the option to sell follows what is there
        // to sell after a trade.
        if (hasGoodsForMerchant(Buying))
            addChoice(9, nullptr, "I would like to sell some items.");
        addChoice(6, nullptr, "Nothing today.");
        offerChoices();
    };
    auto introduce = [this, bailey] {
        // Setting the flag first keeps the name question out of the menu that steps 11 and 13
        // build right after this.
        setFlag(BaileyNameKnown);
        sayVoiced(bailey, "I'm Bailey. It's an honour to meet you, Avatar.");
        addGesture(bailey, BaileyGesture, 4000);
        sayVoiced(bailey, "Word spreads fast around here.");
    };
    auto weatherWarning = [this, bailey] {
        if (getWeatherAtSpeaker() != 0)
            sayVoiced(bailey, "Be careful in this weather.");
    };
    switch (current) {
    case 1:
        // In the shop, the longer first welcome lasts until step 10 has set its flag, not merely
        // until a second visit. On the square, the speech remark is given once: the flag is set
        // before step 7, so the next talk there goes to 8, as it does in other places.
        if (isSpeakerInArea(Shop)) {
            then(getFlag(BaileyFirstConvo) ? 14 : 4);
        } else if (!isSpeakerInArea(Square) || getFlag(FirstOutfitterConvo)) {
            then(8);
        } else {
            setFlag(FirstOutfitterConvo);
            then(7);
        }
        return true;
    case 4:
        sayVoiced(bailey, "Welcome! How can I help you?");
        shopSet(11, AskWhatSold);
        return true;
    case 14:
        sayVoiced(bailey, "Welcome! How can I help you?");
        shopSet(13, BuySupplies);
        return true;
    case 10:
        setFlag(BaileyFirstConvo);
        sayVoiced(bailey, "I'm the outfitter.");
        sayVoiced(bailey, "I buy and sell all the equipment an adventurer needs.");
        shopSet(13, BuySupplies);
        return true;
    // Steps 11 and 13 differ in the option they keep: someone who asks the name before asking
    // about the goods still gets "What do you sell?", while the others go straight back to buying.
    case 11:
        introduce();
        shopSet(0, AskWhatSold);
        return true;
    case 13:
        introduce();
        shopSet(0, BuySupplies);
        return true;
    case 12:
        sayVoiced(bailey, "Anything else?");
        shopSet(13, BuySupplies);
        return true;
    case 5:
        openMerchantBuyPage(Goods);
        then(12);
        return true;
    case 9:
        openMerchantSellPage(Buying);
        then(12);
        return true;
    case 6:
        sayVoiced(bailey, "Farewell, Avatar.");
        end();
        return true;
    case 7:
        sayVoiced(bailey, "A fine speech! Come to my shop for provisions.");
        addGesture(bailey, BaileyGesture, 4800);
        if (getWeatherAtSpeaker() != 0)
            sayVoiced(bailey, "And be careful in this weather.");
        else
            sayVoiced(bailey, "Go bravely, Avatar.");
        end();
        return true;
    case 8:
        sayVoiced(bailey, "Come to my shop for supplies, Avatar.");
        weatherWarning();
        end();
        return true;
    case 100:
        sayLineUnstaged(bailey, "Good day!");
        end();
        return true;
    default:
        return false;
    }
}
