/*
 * Runs a shop talk around state 5, the greeting, and state 13, the question asked after a shop
 * page. Both finish with offerTrade, which adds buying, selling and leaving to the topics the
 * state has put up before it. Flags choose the greeting and record the hired help, and state 2 is
 * a separate unstaged remark that ends at once.
 */
#include "talk/dialogues/HerzogConversationProcess.h"

namespace herzogtalk {

constexpr int GuildAccepted = 338;
constexpr int HerzogFirstConvo = 420;
constexpr int KatieFreed = 451;
constexpr int KatieWorking = 452;
constexpr int Goods = 175;
// Used both to check what the avatar carries and to open the sell page; the two must name the same
// list, or selling could be offered with nothing to sell.
constexpr int Buys = 425;

constexpr const char* Whirlpools = "Do you know anything about the whirlpools?";
constexpr const char* Wares = "Yes, I'd like to see a list of your wares.";
constexpr const char* Sell = "I would like to sell some items.";
constexpr const char* NoThankYou = "No thank you, I'll be going.";
constexpr const char* Goodbye = "I've got to go. Goodbye.";

} // namespace herzogtalk

HerzogConversationProcess::HerzogConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("HerzogConversationProcess", {Npc}, item, other, a, b)
{
}

// Has to come last in a state, because it presents the choices: topics such as the whirlpools must
// be added beforehand.
void HerzogConversationProcess::offerTrade(std::int32_t farewell, const char* text)
{
    option(6, herzogtalk::Wares);
    // Checked anew at each call, so selling drops out of the menu in 13 once the last suitable
    // item is gone.
    if (hasGoodsForMerchant(herzogtalk::Buys))
        option(7, herzogtalk::Sell);
    offer({{farewell, text}});
}

bool HerzogConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        then(5);
        return true;
    case 2:
        saysUnstaged(Npc, "Hello there!", true);
        if (getWeatherAtSpeaker() != 0)
            saysUnstaged(Npc, "I have had enough of this bad weather.", true);
        end();
        return true;
    case 5:
        // Katie's flag is tested first and wins over the plain welcome. The introduction needs
        // both flags unset and sets its own, so it is not repeated.
        if (getFlag(herzogtalk::KatieWorking)) {
            says(Npc, "Thank you for sending Katie. She has proved a fine hand. Will you buy or sell?");
        } else if (getFlag(herzogtalk::HerzogFirstConvo)) {
            says(Npc, "Welcome back! Will you buy or sell?");
        } else {
            setFlag(herzogtalk::HerzogFirstConvo);
            says(Npc, "I am Herzog, and this is my shop. Supplies for every need.");
        }
        if (getFlag(herzogtalk::GuildAccepted))
            says(Npc, "For a member of the Guild, my special price.");
        option(10, herzogtalk::Whirlpools);
        option(9, "What do you sell here?");
        offerTrade(8, herzogtalk::NoThankYou);
        return true;
    case 6:
        openMerchantBuyPage(herzogtalk::Goods);
        then(13);
        return true;
    case 7:
        openMerchantSellPage(herzogtalk::Buys);
        then(13);
        return true;
    case 8:
        says(Npc, "Come again soon.");
        end();
        return true;
    case 9:
        says(Npc, "I sell supplies for adventurers and explorers.");
        // His wares have just been explained, so only the whirlpools remain as a topic.
        option(10, herzogtalk::Whirlpools);
        offerTrade(8, herzogtalk::NoThankYou);
        return true;
    case 10:
        says(Npc, "The whirlpools are good for business.");
        says(Npc, "Those who go to find out about them stock up here first.");
        if (!getFlag(herzogtalk::KatieWorking))
            says(Npc, "Business is so good that I want to hire some help.");
        if (getFlag(herzogtalk::KatieFreed))
            option(11, "I may know someone who could help you.");
        offerTrade(8, herzogtalk::NoThankYou);
        return true;
    case 11:
        // Changes the greeting of later talks and silences his wish for help in state 10.
        setFlag(herzogtalk::KatieWorking);
        says(Npc, "By all means, send them to me.");
        offerTrade(12, herzogtalk::Goodbye);
        return true;
    case 13:
        says(Npc, "Is there anything else?");
        offerTrade(12, herzogtalk::Goodbye);
        return true;
    default:
        return false;
    }
}
