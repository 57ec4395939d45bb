/*
 * Runs the talk as numbered states: step plays one, then names the next, offers choices that each
 * carry a state number, or ends the talk. State 1 picks the way in from the story flags, state 5
 * is the menu the explanations return to, and states 7 and 8 accept or turn down the quest. The
 * flags set here carry the progress from one talk to the next.
 */
#include "talk/dialogues/HansConversationProcess.h"

namespace hanstalk {

constexpr int QuestReceived = 53;
constexpr int LighthouseDone = 54;
constexpr int RubyPlaced = 55;
constexpr int SapphirePlaced = 56;
constexpr int EmeraldPlaced = 57;
constexpr int RewardPaid = 58;
constexpr int LensesJournal = 530;
constexpr int AssignmentJournal = 531;
constexpr int GiverGesture = 125;
constexpr int TakerGesture = 126;

} // namespace hanstalk

HansConversationProcess::HansConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("HansConversationProcess");
    init({Npc});
}

// Refusing (8) is possible only until the quest is taken; after that a retelling (4) is offered
// instead, and state 7 serves as the farewell.
void HansConversationProcess::questOptions()
{
    addChoice(6, nullptr, "Which gems go with which lighthouses?");
    if (getFlag(hanstalk::QuestReceived)) {
        addChoice(4, nullptr, "Tell me the quest again.");
        addChoice(7, nullptr, "I will search out the gems. Farewell.");
    } else {
        addChoice(7, nullptr, "I will do as you ask.");
        addChoice(8, nullptr, "I am far too busy.");
    }
    offerChoices();
}

bool HansConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Tested before the quest flag, so an avatar who placed all three gems without taking the
        // quest is paid as well.
        if (getFlag(hanstalk::RubyPlaced) && getFlag(hanstalk::SapphirePlaced) && getFlag(hanstalk::EmeraldPlaced)) {
            if (getFlag(hanstalk::RewardPaid)) {
                says(Npc, "Thank you, Avatar. The coast is safe again.");
            } else {
                // Makes the 100 gold a single payment: later talks find the flag and give only
                // thanks.
                setFlag(hanstalk::RewardPaid);
                says(Npc, "The lighthouses work again!");
                says(Npc, "The ruler has authorised a reward for you.");
                addGesture(getParticipant(0), hanstalk::GiverGesture, 0);
                addGesture(avatarRecord(), hanstalk::TakerGesture, 0);
                giveItemQuantity(avatarRecord(), GoldType, Reward);
            }
            end();
        } else if (getFlag(hanstalk::QuestReceived)) {
            says(Npc, "Keep searching for the gems, Avatar.");
            then(5);
        } else {
            then(4);
        }
        return true;
    case 2:
        if (!getFlag(hanstalk::LighthouseDone))
            saysUnstaged(Npc, "You there! We need to speak.", true);
        end();
        return true;
    case 4:
        // A retelling from the menu also passes through here, so the plea is left out once the
        // quest is taken.
        if (!getFlag(hanstalk::QuestReceived))
            says(Npc, "I need your help.");
        says(Npc, "The ruler had four lighthouses built: here, and in Vezereve, Rozezidad'o Rid and Ravuvor.");
        says(Npc, "The gemstones for the other three never arrived.");
        says(Npc, "Shipwrecks are on the rise.");
        says(Npc, "The unpolished ruby, sapphire and emerald must be found.");
        says(Npc, "Have the capital's gem cutter polish them, then place them in the lighthouses.");
        // State 4 can run many times, hence the once-only entry.
        journalOnce(hanstalk::LensesJournal, "Three lighthouses lack their lenses. I must find the unpolished ruby, sapphire "
                                   "and emerald and take them to the capital's gem cutter.");
        then(5);
        return true;
    case 5:
        questOptions();
        return true;
    case 6:
        says(Npc, "The ruby goes to Rozezidad'o Rid, the emerald to Vezereve and the sapphire to Ravuvor.");
        says(Npc, "Each must be polished first.");
        journalOnce(hanstalk::AssignmentJournal, "Polished ruby to Rozezidad'o Rid, emerald to Vezereve, sapphire to Ravuvor.");
        then(5);
        return true;
    case 7:
        // The farewell from the menu lands here too and merely sets the flag again.
        setFlag(hanstalk::QuestReceived);
        says(Npc, "Thank you, Avatar.");
        end();
        return true;
    case 8:
        // The quest flag stays as it was, so after a refusal the next talk begins with the full
        // explanation in state 4.
        says(Npc, "Farewell, then.");
        end();
        return true;
    default:
        return false;
    }
}
