/*
 * Plays the talk with the carter who takes the sick to Millbrook, one numbered step per call.
 * Whether Compassion has been cleansed splits it in two: before that, a menu of questions about
 * the road, his post and the windmill valve; after it, a short scene about his new work. The
 * question steps feed back into each other, and two of them return to the main menu, until the
 * player takes a closing choice. Steps 1 and 2 are the entry points, the first for a full talk and
 * the second for a single passing line.
 */
#include "talk/dialogues/NimrondConversationProcess.h"

namespace {

constexpr int CompassionCleansed = 2;
constexpr int PipeQuestReceived = 19;
constexpr int PipeQuestComplete = 20;
constexpr int TalkedToNimrond = 115;
// These two values are guards for addJournalEntryOnce rather than story flags; the steps that
// write the entries can be played more than once in a talk.
constexpr int KilliganGuard = 588;
constexpr int ValveGuard = 589;

constexpr std::int32_t Questions = 4;
constexpr std::int32_t Way = 5;
constexpr std::int32_t Job = 6;
constexpr std::int32_t CarryOn = 7;
constexpr std::int32_t Valve = 8;
constexpr std::int32_t Changed = 9;
constexpr std::int32_t Sad = 13;
constexpr std::int32_t Killigan = 14;
constexpr std::int32_t Mayor = 15;
constexpr const char* AskJob = "Who gave you this job?";
constexpr const char* AskWay = "How do I get to Millbrook?";
constexpr const char* SayCarryOn = "Thanks for the information. Carry on.";

} // namespace

NimrondConversationProcess::NimrondConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("NimrondConversationProcess");
    init({Npc});
}

bool NimrondConversationProcess::step(std::int32_t current)
{
    NPCRecord* nimrond = getParticipant(0);
    // Adds the valve question only while the pipe quest is open: received set and complete not. In
    // Questions that makes four choices instead of three. Menus call it before their own choices,
    // so the question comes first in each of them.
    auto valveOption = [this] {
        if (getFlag(PipeQuestReceived) && !getFlag(PipeQuestComplete))
            addChoice(Valve, nullptr, "Do you have the valve for the windmill?");
    };
    switch (current) {
    case 1:
        if (getFlag(CompassionCleansed)) {
            then(Changed);
        } else {
            sayVoiced(nimrond, "I am Nimrond. I take the poor and the sick out to Millbrook.");
            then(Questions);
        }
        return true;
    // Passing remark that ends at once. The same flag as in step 1 picks the line, so both entries
    // agree on which work he is doing.
    case 2:
        if (getFlag(CompassionCleansed))
            sayLineUnstaged(nimrond, "Donations for the sick of Millbrook!");
        else
            sayLineUnstaged(nimrond, "Any more sick or poor for Millbrook?");
        end();
        return true;
    case Questions:
        valveOption();
        addChoice(Job, nullptr, AskJob);
        addChoice(Way, nullptr, AskWay);
        addChoice(CarryOn, nullptr, SayCarryOn);
        offerChoices();
        return true;
    // Leaves out its own question, as Job does, so that the menu after an answer offers only what
    // was not just asked.
    case Way:
        sayVoiced(nimrond, "Leave by the southwest gate and head west.");
        sayVoiced(nimrond, "Take the left route at every fork, and cross the bridge.");
        valveOption();
        addChoice(Job, nullptr, AskJob);
        addChoice(CarryOn, nullptr, SayCarryOn);
        offerChoices();
        return true;
    case Job:
        sayVoiced(nimrond, "Killigan, the mayor's assistant, gave me the post.");
        sayVoiced(nimrond, "Something is very wrong about that man.");
        valveOption();
        addChoice(Killigan, nullptr, "What is wrong with Killigan?");
        addChoice(Way, nullptr, AskWay);
        addChoice(CarryOn, nullptr, SayCarryOn);
        offerChoices();
        return true;
    // Reached only through Job, and in turn the only way to the question about the mayor.
    case Killigan:
        sayVoiced(nimrond, "I should also carry food and medicine to Millbrook every week.");
        sayVoiced(nimrond, "Killigan told me it was taken care of.");
        sayVoiced(nimrond, "But the poor get no help from the city at all.");
        addJournalEntryOnce(KilliganGuard,
                            makeUiLine("Nimrond carts the sick to Millbrook. He thinks Killigan, the mayor's "
                                       "assistant, selfish and evil."),
                            false);
        valveOption();
        addChoice(Mayor, nullptr, "Have you told the mayor about this?");
        addChoice(CarryOn, nullptr, SayCarryOn);
        offerChoices();
        return true;
    case Mayor:
        sayVoiced(nimrond, "The mayor would not listen and sent me to Killigan. I have bought their food myself since.");
        sayVoiced(avatarRecord(), "You pay for it yourself?");
        sayVoiced(nimrond, "Please, tell no one, lest Killigan learn of it.");
        // Back to the main menu without a greeting, since step 1 is not played again.
        then(Questions);
        return true;
    case Valve:
        sayVoiced(nimrond, "I was to pay the troll at the bridge, but Killigan gave me no money, so the troll attacked.");
        sayVoiced(nimrond, "I left my cart and the valve behind. The troll still has it.");
        addJournalEntryOnce(ValveGuard,
                            makeUiLine("Nimrond lost the windmill valve near the troll that guards the bridge to "
                                       "Millbrook, west of the city."),
                            false);
        // Records that he told where the valve was lost. The valve question does not depend on
        // this flag, so it is still offered in Questions while the quest is open; asking again
        // repeats the lines but not the journal entry.
        setFlag(TalkedToNimrond);
        then(Questions);
        return true;
    case Changed:
        sayVoiced(nimrond, "The policy has changed. I carry medicine to Millbrook now.");
        sayVoiced(nimrond, "And the sick are cared for.");
        addChoice(11, nullptr, "Good that nobody is carted off to Millbrook any more.");
        addChoice(10, nullptr, "A fine idea.");
        addChoice(12, nullptr, "I am busy. Farewell.");
        offerChoices();
        return true;
    // Both friendly answers lead to the same closing scene.
    case 10:
    case 11:
        then(Sad);
        return true;
    case Sad:
        sayVoiced(nimrond, "It was a sad mission, my old one.");
        sayVoiced(nimrond, "Donations for the sick of Millbrook!");
        end();
        return true;
    // CarryOn and choice 12 have no case, so a farewell ends up here and returns false without a
    // spoken reply.
    default:
        return false;
    }
}
