/*
 * Runs Grond's talk as a web of menus that leads from his story to his trade. ShowedManifest, set
 * when he first offers the manifest, lets later talks skip the story and begin at the goods.
 * Buying and selling each open a merchant page and then meet in state 16, which closes the talk.
 */
#include "talk/dialogues/GrondConversationProcess.h"

namespace grondtalk {

constexpr int ShowedManifest = 434;

// Serves both as a reply target and as a case label in step, so it must stay a compile-time
// constant and differ from the other case numbers.
constexpr std::int32_t Leave = 4;
constexpr const char* Farewell = "Farewell.";
constexpr const char* HowGotHere = "How didst thou get down here?";

} // namespace grondtalk

GrondConversationProcess::GrondConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("GrondConversationProcess");
    init({Npc});
}

// Adds the trading replies and then opens the menu itself. A caller that wants a further reply
// must add it first, as state 18 does with the farewell; afterwards the menu has already been
// offered.
void GrondConversationProcess::manifestChoices()
{
    // The reply to sell appears only if there are goods for SellList, so the sell page is not
    // offered without them.
    if (hasGoodsForMerchant(SellList))
        reply(19, "I have something to sell thee.");
    reply(11, "I am not interested.");
    reply(12, "Let me look at the list.");
    offerChoices();
}

bool GrondConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        then(getFlag(grondtalk::ShowedManifest) ? 18 : 17);
        return true;
    case 17:
        says("Hail, stranger! I am Grond, the best shipbuilder there is.");
        reply(grondtalk::Leave, grondtalk::Farewell);
        reply(6, grondtalk::HowGotHere);
        reply(5, "A traveller, passing through.");
        offerChoices();
        return true;
    case 5:
        says("An odd place to travel.");
        reply(grondtalk::Leave, grondtalk::Farewell);
        reply(6, grondtalk::HowGotHere);
        offerChoices();
        return true;
    case 6:
        says("I fell asleep at the wheel, as if drugged.");
        says("I met a great column, and a whirlpool.");
        says("And I woke here.");
        reply(grondtalk::Leave, grondtalk::Farewell);
        reply(7, "How long hast thou been here?");
        reply(8, "How wilt thou get out?");
        offerChoices();
        return true;
    case 7:
        says("About half a year. I am building a boat, and my food runs low.");
        reply(grondtalk::Leave, grondtalk::Farewell);
        reply(8, "What art thou building the boat from?");
        offerChoices();
        return true;
    case 8:
        // Built by hand because this line passes its own values to say instead of going through
        // the short says helper.
        say(makeLine(getParticipant(0), "From rocks. My cargo of scrolls and potions is no use to me.", -1, 0), -1,
            500, 0, 1, 100);
        reply(grondtalk::Leave, grondtalk::Farewell);
        reply(9, "What magic items?");
        reply(10, "A boat of rocks?");
        offerChoices();
        return true;
    case 9:
        setFlag(grondtalk::ShowedManifest);
        says("Here is my manifest, if thou art interested.");
        // The same three replies as manifestChoices but in another order, with the sale second
        // instead of first; a change to one list probably concerns the other.
        reply(11, "I am not interested.");
        if (hasGoodsForMerchant(SellList))
            reply(19, "I have something to sell thee.");
        reply(12, "Let me look at the list.");
        offerChoices();
        return true;
    case 10:
        says("There is nothing else down here.");
        says("And I am the best shipwright there is.");
        reply(14, "Not one that will float.");
        reply(15, "It will be a fine boat.");
        offerChoices();
        return true;
    // Declining does not end the talk: it leads back to the story through state 6, from where the
    // manifest can be reached again.
    case 11:
        says("Suit thyself.");
        reply(grondtalk::Leave, grondtalk::Farewell);
        reply(6, grondtalk::HowGotHere);
        offerChoices();
        return true;
    case 12:
        says("Here is the list.");
        then(13);
        return true;
    // The page opens in a step of its own, after the line of state 12. State 16 is set as the next
    // state here, as it is after the sell page, so both kinds of trade end with the same farewell.
    case 13:
        openMerchantBuyPage(BuyList);
        then(16);
        return true;
    case 19:
        openMerchantSellPage(SellList);
        then(16);
        return true;
    case 16:
        says("Come back any time.");
        end();
        return true;
    // Doubting or praising the boat ends the talk before the manifest is mentioned, so
    // ShowedManifest stays as it was.
    case 14:
        says("Thou art no shipwright. Away with thee.");
        end();
        return true;
    case 15:
        says("Aye, it will be a fine boat.");
        end();
        return true;
    case 18:
        says("Dost thou want to see my magic items?");
        reply(grondtalk::Leave, grondtalk::Farewell);
        manifestChoices();
        return true;
    case 20:
        sayLineUnstaged(getParticipant(0), "Who goes there?");
        end();
        return true;
    case grondtalk::Leave:
        says("Good luck to thee.");
        end();
        return true;
    default:
        return false;
    }
}
