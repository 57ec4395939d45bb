/*
 * Runs the bowyer's talk as numbered steps. A step speaks, then names its successor with then(),
 * offers replies that carry the number of the step they lead to, or ends the talk. Buying and
 * selling both come back to the question in step 13, so the avatar can trade again. The change of
 * heart can be reached from step 5 or step 8, but both pass through confession(), which sets the
 * Confessed flag and hands over to step 12.
 */
#include "talk/regions/SergioConversationProcess.h"

namespace sergiotalk {

constexpr int HonorCleansed = 117;
constexpr int PeopleConvinced = 120;
constexpr int Confessed = 446;

} // namespace sergiotalk

SergioConversationProcess::SergioConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("SergioConversationProcess");
    init({Npc});
}

// The leave argument is the step behind the goodbye choice: the greeting passes 9 and the return
// in step 13 passes 10, and both end the talk. Step 11 builds its own shorter list instead.
void SergioConversationProcess::menu(std::int32_t leave)
{
    reply(leave, "Goodbye.");
    reply(5, "I would like to practise with the bow.");
    if (hasGoodsForMerchant(Buys))
        reply(6, "I have goods to sell.");
    reply(4, "I need goods.");
    offerChoices();
}

void SergioConversationProcess::confession()
{
    says("I must confess something.");
    says("I thought thy deeds foolish, Avatar.");
    says("But I have learned that honor comes from within.");
    says("No chalice gives it, and none can take it away.");
    says("I go now to fight the monsters that plague us.");
    // Set before step 12 runs, so dueToConfess is false from the next step on.
    setFlag(sergiotalk::Confessed);
    then(12);
}

bool SergioConversationProcess::step(std::int32_t current)
{
    const bool dueToConfess = getFlag(sergiotalk::PeopleConvinced) && !getFlag(sergiotalk::Confessed);
    switch (current) {
    case 1:
        says("Welcome to my bow shop.");
        menu(9);
        return true;
    case 4:
        if (inShop()) {
            says("Certainly.");
            then(7);
        } else {
            says("Come to my shop in working hours.");
            end();
        }
        return true;
    case 7:
        openMerchantBuyPage(Goods);
        // The confession waits until the buy page has been asked for: with 120 set and 446 clear
        // the path is 4, 7, 8, 12; otherwise step 7 goes on to 13.
        then(dueToConfess ? 8 : 13);
        return true;
    case 6:
        openMerchantSellPage(Buys);
        then(13);
        return true;
    case 5:
        if (!inShop()) {
            says("The range is open in business hours.");
            end();
        } else if (getFlag(sergiotalk::HonorCleansed)) {
            // Tested before dueToConfess, so once honor is cleansed he answers about the range
            // first; step 8 goes straight into the confession.
            says("The range is free to use.");
            confession();
        } else if (dueToConfess) {
            then(8);
        } else {
            says("A good idea, with the monsters about.");
            says("I saw a girl attacked in the street the other day. The range is free to use.");
            reply(10, "Goodbye.");
            reply(11, "Didst thou try to save the girl?");
            offerChoices();
        }
        return true;
    case 8:
        confession();
        return true;
    case 11:
        says("Why should I? The monsters did nothing to me.");
        reply(10, "Goodbye.");
        reply(4, "I need goods.");
        if (hasGoodsForMerchant(Buys))
            reply(6, "I have goods to sell.");
        offerChoices();
        return true;
    case 12:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 13:
        says("Is there anything else?");
        menu(10);
        return true;
    // An entry of its own, as no step of this talk leads here.
    case 100:
        sayLine(getParticipant(0), "(whistles a tune)");
        end();
        return true;
    case 9:
    case 10:
        end();
        return true;
    default:
        return false;
    }
}
