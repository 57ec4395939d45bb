/*
 * Runs a baker's talk in two halves divided by the compassion flag. Before the cleansing, step 1
 * either explains the empty bakery and ends, or, elsewhere, starts the quarrel over the miller at
 * step 10. That half runs through 13 to 17 and mostly closes in step 17, which fires a trigger on
 * him. After the cleansing, step 22 opens the repentant half, which leads to the merchant page in
 * step 23 and returns to 28 for further purchases.
 */
#include "talk/dialogues/JastralConversationProcess.h"

namespace {

constexpr int CompassionCleansed = 2;

// Only the targets used from several places have names; the other steps are written as plain
// numbers in the choices and the case labels.
constexpr std::int32_t Farewell = 7;
constexpr std::int32_t Buy = 23;
constexpr std::int32_t Grumble = 25;
constexpr std::int32_t NoBread = 29;
constexpr const char* AskBuy = "I would like to buy some baked goods.";

} // namespace

JastralConversationProcess::JastralConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("JastralConversationProcess");
    init({Npc});
}

bool JastralConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The flag is tested before the place, so once compassion is restored he trades inside and
        // outside the bakery alike.
        if (getFlag(CompassionCleansed)) {
            says(Npc, "I can hardly look you in the face.");
            then(22);
        } else if (isSpeakerInArea(Bakery)) {
            says(Npc, "Sorry, I am Jastral the baker, and there is no bread today, thanks to the miller.");
            end();
        } else {
            then(10);
        }
        return true;
    case 2:
        // The remarks belong to the time before the cleansing. Later the step ends without a word.
        if (!getFlag(CompassionCleansed)) {
            if (isSpeakerInArea(Bakery)) {
                saysUnstaged(Npc, "That clumsy miller and his accident!", true);
                saysUnstaged(Npc, "No grain, no flour.", true);
                saysUnstaged(Npc, "How am I to bake?", true);
            } else {
                saysUnstaged(Npc, "Idiot...", true);
            }
        }
        end();
        return true;
    case 10:
        avatarSays("What did you say?");
        says(Npc, "I said idiot.");
        addChoice(13, nullptr, "What's wrong, friend?");
        addChoice(11, nullptr, "You call me an idiot?");
        addChoice(12, nullptr, "I think I'll leave you be.");
        offerChoices();
        return true;
    case 11:
        says(Npc, "Not you. My partner, the miller.");
        // Asking whether he meant the avatar is cleared up first, then the talk joins the step
        // that the friendly question reaches directly.
        then(13);
        return true;
    // These farewells end the talk without the trigger that step 17 fires.
    case 12:
    case 21:
    case Farewell:
        end();
        return true;
    case 13:
        says(Npc, "The miller caught his arm in the mill stone.");
        says(Npc, "I am Jastral, the baker.");
        says(Npc, "They carted him off. Serves him right.");
        then(14);
        return true;
    case 14:
        addChoice(16, nullptr, "But where is your compassion?");
        addChoice(15, nullptr, "Where is he now?");
        // This farewell leads to 17 and not to the plain end in 7, so he is triggered before the
        // talk closes.
        addChoice(17, nullptr, "That's nice. Farewell.");
        offerChoices();
        return true;
    case 15:
        says(Npc, "The mayor sent him to Millbrook with all the poor and sick.");
        addChoice(NoBread, nullptr, "But why are you not baking bread?");
        addChoice(17, nullptr, "That's nice. Farewell.");
        offerChoices();
        return true;
    case 16:
        says(Npc, "Compassion? Bah.");
        says(Npc, "The mayor is right to be rid of those who cannot work.");
        addChoice(20, nullptr, "The mayor is getting rid of people?");
        addChoice(21, nullptr, "Farewell, Baker.");
        offerChoices();
        return true;
    case 18:
    case 20:
        // The reply about the mayor runs on through 19 and 29 to 17 with no further choice, so
        // picking it settles the rest of the talk.
        then(19);
        return true;
    case 19:
        says(Npc, "The mayor's policy is sound.");
        says(Npc, "Look at me: no flour, no bread, no trade.");
        then(NoBread);
        return true;
    case NoBread:
        says(Npc, "I cannot bake because the miller hurt himself.");
        says(Npc, "And I will not coddle him.");
        avatarSays("I will take my leave.");
        says(Npc, "Farewell.");
        // Each way into the bread complaint ends here and hands over to 17 for the trigger.
        then(17);
        return true;
    case 17:
        // Event 1 is fired on his own record, participant 0, before end() closes the talk.
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 22:
        addChoice(8, nullptr, "A land of soft hearts, surely.");
        addChoice(4, nullptr, "But why, Baker?");
        addChoice(Buy, nullptr, AskBuy);
        addChoice(Farewell, nullptr, "As well you should. Farewell.");
        offerChoices();
        return true;
    case 4:
        says(Npc, "I was a cad to blame my friend.");
        // Step 4 has already given his regret for blaming the miller, so step 6 continues without
        // that line.
        addChoice(6, nullptr, "But is he not burdening you?");
        addChoice(24, nullptr, "Very well. Farewell.");
        offerChoices();
        return true;
    case 6:
        says(Npc, "Burdening me? I cannot do without his flour.");
        says(Npc, "Without the miller there is no baker.");
        then(Grumble);
        return true;
    case 8:
        says(Npc, "Burdening me? I cannot do without his flour.");
        says(Npc, "Without the miller there is no baker.");
        // A choice made in step 22 comes straight here and skips step 4, so the regret spoken
        // there is added to the two lines shared with step 6.
        says(Npc, "I was a cad to blame my friend.");
        then(Grumble);
        return true;
    case Grumble:
        says(Npc, "Now that the miller is back, there is a cornucopia of baked goods.");
        addChoice(Buy, nullptr, AskBuy);
        addChoice(Farewell, nullptr, "As well you should. Farewell.");
        offerChoices();
        return true;
    case Buy:
        openMerchantBuyPage(BuyList);
        // Trading loops between 23 and 28 until the avatar declines, and the refusal leads to the
        // silent end in 7.
        then(28);
        return true;
    case 28:
        says(Npc, "Enjoy it! Anything else?");
        addChoice(Buy, nullptr, AskBuy);
        addChoice(Farewell, nullptr, "Not right now. Farewell.");
        offerChoices();
        return true;
    case 24:
        says(Npc, "Farewell.");
        end();
        return true;
    default:
        return false;
    }
}
