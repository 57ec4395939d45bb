/*
 * Drives the outfitter's talk and shop through numbered states, each choosing the next by then or
 * by the replies it offers. State 1 opens by how far the town has recovered its honor, and two
 * helpers build the reply lists that many states share. Asking for wares goes to state 9, which
 * either opens the trade or refuses, and after a trade page state 20 asks whether more is wanted.
 * Flags raised on the way record that his name is known and that he has already said he quit.
 */
#include "talk/regions/LorenceConversationProcess.h"

namespace lorencetalk {

constexpr int HonorCleansed = 117;
constexpr int PeopleConvinced = 120;
constexpr int KnowsAvatar = 132;
constexpr int KnowsName = 133;
constexpr int NotWorking = 435;
constexpr int StrangerGuard = 691;

// Keeps the wording of a reply beside its state number, so the helpers can take bare numbers. A
// number passed to farewellAndWares needs a case here, or its choice gets an empty text.
const char* replyText(std::int32_t next)
{
    switch (next) {
    case 7:
        return "No, I am the Avatar.";
    case 13:
        return "What is thy name?";
    case 14:
        return "Tell me about the stranger.";
    case 17:
        return "How are things better?";
    case 18:
        return "Do the people not need supplies?";
    case 19:
        return "How wilt thou support thy family?";
    default:
        return "";
    }
}

} // namespace lorencetalk

LorenceConversationProcess::LorenceConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("LorenceConversationProcess");
    init({Npc});
}

// Puts up farewell and wares first, then the extra numbers in the order given, and closes the list
// with offerChoices, so callers must not offer again. Example: {18, 19} gives the choices 6, 9, 18
// and 19.
void LorenceConversationProcess::farewellAndWares(std::initializer_list<std::int32_t> more)
{
    reply(6, "Farewell.");
    reply(9, "Let me see thy wares.");
    for (std::int32_t next : more)
        reply(next, lorencetalk::replyText(next));
    offerChoices();
}

// Leaves out the wares right after a refusal. They return with the answer to either question,
// since states 18 and 19 finish through farewellAndWares.
void LorenceConversationProcess::peopleAndFamily()
{
    reply(6, "Farewell.");
    reply(18, lorencetalk::replyText(18));
    reply(19, lorencetalk::replyText(19));
    offerChoices();
}

bool LorenceConversationProcess::step(std::int32_t current)
{
    switch (current) {
    // HonorCleansed is tested first because it is the later stage: with both flags set he opens
    // with state 16, not 15.
    case 1:
        if (getFlag(lorencetalk::HonorCleansed))
            then(16);
        else
            then(getFlag(lorencetalk::PeopleConvinced) ? 15 : 5);
        return true;
    case 5:
        says("Art thou the strange fellow lurking about?");
        reply(6, "Farewell.");
        reply(7, lorencetalk::replyText(7));
        reply(8, "Someone is lurking about?");
        offerChoices();
        return true;
    case 7:
        says("The Avatar! Then look into this stranger for me.");
        setFlag(lorencetalk::KnowsAvatar);
        reply(6, "Farewell.");
        reply(13, lorencetalk::replyText(13));
        reply(14, lorencetalk::replyText(14));
        offerChoices();
        return true;
    case 8:
        says("A stranger has been snooping about for a fortnight. Thou art bigger than me; see to him.");
        // The flag number goes along with the text so that the entry is tied to it, as this state
        // can be reached again in a later talk.
        journalOnce(lorencetalk::StrangerGuard, "Lorence the outfitter says a stranger has been snooping about Ravuvor.");
        reply(6, "Farewell.");
        reply(13, lorencetalk::replyText(13));
        reply(7, lorencetalk::replyText(7));
        offerChoices();
        return true;
    case 14:
        says("He wears a dark cloak.");
        says("He watches the statue.");
        says("He asks about the chalice.");
        says("And he stays at the inn.");
        // The question of his name is dropped once state 13 has answered it.
        if (getFlag(lorencetalk::KnowsName)) {
            reply(6, "Farewell.");
            reply(9, "Let me see thy wares.");
            offerChoices();
        } else {
            farewellAndWares({13});
        }
        return true;
    case 13:
        setFlag(lorencetalk::KnowsName);
        says("I am Lorence, the outfitter. Or I was, until I gave up working.");
        setFlag(lorencetalk::NotWorking);
        farewellAndWares({18, 19});
        return true;
    case 9:
        // Trade hangs on PeopleConvinced alone; NotWorking merely chooses between the two
        // refusals, and stays set after he returns to work. That is why PeopleConvinced has to be
        // tested first.
        if (getFlag(lorencetalk::PeopleConvinced)) {
            says("What wouldst thou like?");
            then(10);
        } else if (getFlag(lorencetalk::NotWorking)) {
            says("I told thee, I am not working!");
            peopleAndFamily();
        } else {
            says("I have quit work.");
            setFlag(lorencetalk::NotWorking);
            peopleAndFamily();
        }
        return true;
    case 10:
        openMerchantBuyPage(Goods);
        // State 20 offers the wares again, so the player can go round 9, 10 and 20 as often as he
        // likes.
        then(20);
        return true;
    case 11:
        openMerchantSellPage(Buys);
        then(20);
        return true;
    case 18:
        says("I do not care whether the people need supplies.");
        farewellAndWares({19});
        return true;
    case 19:
        says("My children are over ten. They should support me.");
        farewellAndWares({18});
        return true;
    case 15:
        says("All this talk about honor made me think.");
        says("I have gone back to work.");
        says("It feels good.");
        farewellAndWares();
        return true;
    case 16:
        says("Greetings! Things are getting better.");
        farewellAndWares({17});
        return true;
    case 17:
        says("People remember their honor.");
        says("They work again.");
        says("And they buy again!");
        farewellAndWares();
        return true;
    case 20:
        says("Can I get thee anything else?");
        farewellAndWares();
        return true;
    case 6:
    case 12:
        says("Farewell.");
        end();
        return true;
    default:
        return false;
    }
}
