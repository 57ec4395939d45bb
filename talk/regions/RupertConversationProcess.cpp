/*
 * Runs a smith's shop talk together with a sword order that spans several visits. Flags carry the
 * order between visits: step 17 takes gold and chunks and sets MakingSword, step 1 then sends
 * later talks to step 18, and step 19 picks the outcome from the shrine's state and from what has
 * already happened. Shopping returns to step 25. Chunks are counted by taking them and giving them
 * back, so countChunks() and takeChunks() must agree on what was removed.
 */
#include "talk/regions/RupertConversationProcess.h"

#include <algorithm>

namespace ruperttalk {

constexpr int TestFlag = 0;
constexpr int HonorCleansed = 117;
constexpr int MetRupert = 130;
constexpr int MakingSword = 300;
constexpr int CheatedAvatar = 453;
constexpr int MadeSword = 460;
constexpr int DuskstoneGuard = 695;
constexpr int PaidGuard = 696;
constexpr int TooLittleGuard = 697;
constexpr int TrainerGuard = 698;
constexpr int StrangerGuard = 699;
constexpr int GiveGesture = 125;
constexpr int TakeGesture = 126;

constexpr const char* Leave = "I have got to go.";
constexpr const char* ShowList = "Let me see thy list.";

} // namespace ruperttalk

RupertConversationProcess::RupertConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("RupertConversationProcess");
    init({Npc});
}

// Adds the selling reply only when the avatar carries something this merchant buys, so step 6 is
// not offered for an empty page.
void RupertConversationProcess::sellOption()
{
    if (hasGoodsForMerchant(Buys))
        reply(6, "I have goods to sell.");
}

// Only queues replies; the caller adds its own and must still call offerChoices().
void RupertConversationProcess::leaveAndSell()
{
    reply(4, ruperttalk::Leave);
    sellOption();
}

// Removes up to n chunks and records in which form they went, so that countChunks() can restore
// them. The count returned can be below n when the avatar runs out; nothing is given back here.
RupertConversationProcess::Taken RupertConversationProcess::takeChunks(int n)
{
    NPCRecord* avatar = avatarRecord();
    // The loop adds to these counts from the first pass, so the members of Taken must start at
    // zero through their own initializers.
    Taken taken;
    while (taken.count < n && hasItem(avatar, Chunk, 0)) {
        const int quantity = countItem(avatar, Chunk);
        if (quantity > 1) {
            // Never takes more than is still needed. With n = 3 and a quantity of 5, part is 3,
            // something remains and keptStack becomes 3. With a quantity of 2, part is 2, nothing
            // remains and it is noted as a whole stack.
            const int part = std::min(quantity, n - taken.count);
            removeItemQuantity(avatar, Chunk, part);
            // A part smaller than the quantity means the need is met, so the loop ends and
            // keptStack is set at most once. A whole stack accounts for two chunks or more, so n =
            // 3 can record no more than one; a larger n needs room for more.
            if (part < quantity)
                taken.keptStack = part;
            else
                taken.wholeStacks[taken.wholeStackCount++] = part;
            taken.count += part;
        } else {
            // A lone chunk is taken as an item rather than by quantity, and is counted apart so
            // that it can be given back the same way.
            takeItem(avatar, Chunk, 0);
            ++taken.singles;
            ++taken.count;
        }
    }
    return taken;
}

// Counts by really taking the chunks and then returning them by type and amount. The result stops
// at ChunksNeeded: it tells whether there are enough, not how many the avatar owns. Each form
// recorded by takeChunks() needs its matching return below, or asking about the sword would cost
// the avatar chunks.
int RupertConversationProcess::countChunks()
{
    const Taken taken = takeChunks(ChunksNeeded);
    NPCRecord* avatar = avatarRecord();
    // A stack still there is the first chunk left: its part goes back into it first.
    if (taken.keptStack)
        giveItemQuantity(avatar, Chunk, taken.keptStack);
    // These stacks were removed completely, so each is given anew with its full quantity instead
    // of being added to a remaining one.
    for (int i = 0; i < taken.wholeStackCount; ++i)
        giveItem(avatar, Chunk, 0, 0, taken.wholeStacks[i]);
    for (int i = 0; i < taken.singles; ++i)
        giveItem(avatar, Chunk, 0, 0);
    return taken.count;
}

// Gives the sword but leaves MadeSword alone; both callers in step 19 set that flag themselves,
// and without it the next visit would hand over another sword.
void RupertConversationProcess::handOverSword()
{
    addGesture(getParticipant(0), ruperttalk::GiveGesture, 0);
    addGesture(avatarRecord(), ruperttalk::TakeGesture, 0);
    giveItem(avatarRecord(), Sword, 0, 1);
}

bool RupertConversationProcess::step(std::int32_t current)
{
    // Not named avatar as in the helpers above, because that would hide the avatar() method that
    // speaks the avatar's lines in this function.
    NPCRecord* avatarNpc = avatarRecord();
    switch (current) {
    case 1:
        // Both flags are needed to follow up an order. A customer who has met the smith but
        // ordered nothing gets the full welcome and menu again.
        if (getFlag(ruperttalk::MetRupert) && getFlag(ruperttalk::MakingSword)) {
            then(18);
        } else {
            setFlag(ruperttalk::MetRupert);
            says("Welcome! Dost thou want weapons made, or my goods?");
            then(10);
        }
        return true;
    case 10:
        reply(4, ruperttalk::Leave);
        reply(7, "What is a paladin?");
        sellOption();
        reply(8, "What dost thou sell?");
        offerChoices();
        return true;
    case 7:
        says("The paladins were the finest warriors of the land, and my best customers.");
        leaveAndSell();
        reply(8, "What dost thou sell?");
        offerChoices();
        return true;
    case 8:
        says("I am a smith. I sell a variety of items.");
        leaveAndSell();
        reply(12, "What other materials dost thou work?");
        offerChoices();
        return true;
    case 12:
        says("I work metal, wood and stone.");
        says("And I like exotic materials best.");
        leaveAndSell();
        reply(13, "Hast thou ever worked Duskstone?");
        reply(14, ruperttalk::ShowList);
        offerChoices();
        return true;
    case 13:
        says("Duskstone? I have seen it once.");
        avatar("Couldst thou make me a sword of it?");
        says("Bring me three good-sized chunks and I shall.");
        journalOnce(ruperttalk::DuskstoneGuard, "Rupert the smith can forge a Duskstone sword from three chunks of Duskstone.");
        // The way into the sale: the price is named only once enough chunks are at hand. They are
        // back with the avatar by then and are not paid until step 17.
        if (countChunks() >= ChunksNeeded) {
            then(15);
            return true;
        }
        avatar("I shall bring them.");
        says("What else can I do for thee?");
        reply(4, ruperttalk::Leave);
        reply(14, ruperttalk::ShowList);
        offerChoices();
        return true;
    case 14:
        says("Here is my list.");
        then(5);
        return true;
    case 5:
        openMerchantBuyPage(Goods);
        then(25);
        return true;
    case 6:
        openMerchantSellPage(Buys);
        then(25);
        return true;
    case 15:
        avatar("I have the Duskstone.");
        says("Duskstone is hard to work.");
        says("It will take a long time.");
        says("The price is 7000 gold.");
        reply(16, "That is too much money.");
        // The agreeing reply appears only when the full price is held, because step 17 removes the
        // gold without counting it again.
        if (countItem(avatarNpc, GoldType) < SwordPrice)
            reply(20, "I do not have enough money.");
        else
            reply(17, "Agreed.");
        offerChoices();
        return true;
    case 16:
        says("Come back if thou changest thy mind.");
        leaveAndSell();
        reply(14, ruperttalk::ShowList);
        offerChoices();
        return true;
    case 17:
        says("Come back tomorrow morning.");
        addGesture(avatarNpc, ruperttalk::GiveGesture, 0);
        addGesture(getParticipant(0), ruperttalk::TakeGesture, 0);
        removeItemQuantity(avatarNpc, GoldType, SwordPrice);
        // This time the chunks are kept: the returned record is dropped and nothing is given back.
        // Step 13 has already made sure that there are enough.
        takeChunks(ChunksNeeded);
        says("The sword will be ready then.");
        journalOnce(ruperttalk::PaidGuard, "I paid Rupert 7000 gold and three chunks of Duskstone for a sword.");
        // Set after the payment; from now on step 1 leads to the order instead of the welcome.
        setFlag(ruperttalk::MakingSword);
        end();
        return true;
    case 18:
        if (getTimeOfDay() != 0) {
            then(19);
        } else {
            says("The sword is not finished. Come back in the morning.");
            end();
        }
        return true;
    case 19:
        if (!getFlag(ruperttalk::HonorCleansed)) {
            // While the shrine is unrestored no sword is handed over: the first visit brings the
            // excuse in step 21, later ones the dismissal in step 24.
            then(getFlag(ruperttalk::CheatedAvatar) ? 24 : 21);
        } else if (getFlag(ruperttalk::MadeSword)) {
            then(11);
        } else if (getFlag(ruperttalk::CheatedAvatar)) {
            says("I owe thee an apology.");
            avatar("Thou didst cheat me. Where was thy honor?");
            says("Gone, but it is back. I have made thy sword, and here are 2000 gold of thy money.");
            handOverSword();
            // The spoken line states the sum in words of its own, so a change to Refund must be
            // made in the text as well.
            giveItemQuantity(avatarNpc, GoldType, Refund);
            setFlag(ruperttalk::MadeSword);
            avatar("Thank thee.");
            says("Thank thee for bringing honor back to Ravuvor.");
            end();
        } else {
            says("Here is thy sword, finished.");
            handOverSword();
            setFlag(ruperttalk::MadeSword);
            end();
        }
        return true;
    case 20:
        says("Come back with enough gold.");
        journalOnce(ruperttalk::TooLittleGuard, "Rupert wants 7000 gold for the Duskstone sword.");
        then(11);
        return true;
    // A short menu without the question about materials, so a customer whose sword is done is not
    // led back to a second order.
    case 11:
        leaveAndSell();
        reply(14, ruperttalk::ShowList);
        offerChoices();
        return true;
    case 21:
        says("The Duskstone was brittle slag.");
        says("No sword could be made from it.");
        avatar("I see.");
        says("It happens. There is nothing to be done.");
        // Set before the replies are offered, so the visit counts as the cheating one whichever
        // answer is chosen. It also selects the apology in step 19 once honor is restored.
        setFlag(ruperttalk::CheatedAvatar);
        reply(4, ruperttalk::Leave);
        reply(22, "Give me my money back!");
        reply(23, "Thou art a cheat!");
        offerChoices();
        return true;
    case 22:
        says("Money back? Never.");
        says("The work was done.");
        end();
        return true;
    case 23:
        says("Blame the materials, not me. They were defective.");
        reply(4, ruperttalk::Leave);
        reply(22, "Give me my money back!");
        offerChoices();
        return true;
    case 24:
        says("Thou art not welcome here.");
        end();
        return true;
    case 25:
        says("Is there anything else?");
        leaveAndSell();
        // Offered only between payment and delivery. It leads to step 18, so the order can be
        // followed up after shopping without starting a new talk.
        if (!getFlag(ruperttalk::MadeSword) && getFlag(ruperttalk::MakingSword))
            reply(18, "Is my sword ready?");
        reply(14, ruperttalk::ShowList);
        offerChoices();
        return true;
    case 26:
        says("Welcome to my shop.");
        end();
        return true;
    case 9:
        says("There is a staff trainer's house at the south end of town.");
        journalOnce(ruperttalk::TrainerGuard, "A staff trainer lives at the south end of Ravuvor.");
        if (getFlag(ruperttalk::TestFlag)) {
            says("And beware of a shifty stranger lurking about.");
            journalOnce(ruperttalk::StrangerGuard, "Rupert warned me of a shifty stranger lurking about Ravuvor.");
        }
        end();
        return true;
    case 4:
        end();
        return true;
    default:
        return false;
    }
}
