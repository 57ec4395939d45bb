/*
 * Runs a farmer's talk in phases chosen by story flags. Before the cleansing, entries 4 to 10 with
 * 19 and 20 let the player argue about the poor; afterwards 11 opens a thankful round of
 * questions; in the impostor phase 17 and 18 are short speeches without choices.
 * FirstFarmerBobTopics is set as the early talk closes and opens the topic of the moons on later
 * visits. Flags 11 and 12 are the same numbers that steer the talk with Evidious.
 */
#include "talk/dialogues/FarmerBobConversationProcess.h"

namespace farmerbobtalk {

constexpr int CompassionCleansed = 2;
constexpr int FalseAvatarRevealed = 11;
constexpr int DrawnToGorvath = 12;
constexpr int FirstFarmerBobTopics = 51;
constexpr int GoatJournal = 564;

constexpr const char* AskMoons = "What about the wandering moons?";
constexpr const char* InHand = "The situation is well in hand.";
constexpr const char* WhyCondemn = "Why condemn those of ill fortune?";
constexpr const char* SoRight = "You are so right, Farmer.";
constexpr const char* FarewellFarmer = "Farewell, Farmer.";
constexpr const char* Farewell = "Farewell.";
constexpr const char* Regrettable = "Your behaviour was regrettable.";
constexpr const char* Radishes = "What of your radishes?";

} // namespace farmerbobtalk

FarmerBobConversationProcess::FarmerBobConversationProcess(Item* item, Item* other, std::int32_t a,
                                                           std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("FarmerBobConversationProcess");
    init({Npc});
}

bool FarmerBobConversationProcess::step(std::int32_t current)
{
    NPCRecord* bob = getParticipant(0);
    // Read once, before the switch, so an entry that sets the flag still acts on the old value;
    // the change shows from the next step on.
    const bool talkedBefore = getFlag(farmerbobtalk::FirstFarmerBobTopics);
    switch (current) {
    case 1:
        // The order matters: an uncleansed town goes to 4 even if the impostor phase has begun.
        // With flag 2 set and 12 unset comes 11; with 2 and 12 set, flag 11 decides between 17,
        // the accusation, and 18, the apology.
        if (!getFlag(farmerbobtalk::CompassionCleansed))
            then(4);
        else if (!getFlag(farmerbobtalk::DrawnToGorvath))
            then(11);
        else
            then(getFlag(farmerbobtalk::FalseAvatarRevealed) ? 18 : 17);
        return true;
    case 2:
        // In fair weather he says nothing, and the talk still ends properly.
        if (getWeatherAtSpeaker() != 0)
            sayLineUnstaged(bob, "This rain is good for the crops.");
        end();
        return true;
    case 4:
        sayVoiced(bob, "Stop, stranger! Oh, you're the Avatar, I know you from the Tapestry.");
        sayVoiced(bob, "I took you for the thief after my radishes.");
        sayVoiced(bob, "It's good the poor are sent off to Millbrook.");
        // On a first visit neither moon topic is offered. The flag is set on saying farewell, so
        // they appear from the next talk on.
        if (talkedBefore) {
            sayVoiced(bob, "Can you do something about those wandering moons?");
            addChoice(20, nullptr, farmerbobtalk::AskMoons);
            addChoice(19, nullptr, farmerbobtalk::InHand);
        }
        addChoice(7, nullptr, farmerbobtalk::WhyCondemn);
        addChoice(5, nullptr, farmerbobtalk::SoRight);
        addChoice(6, nullptr, farmerbobtalk::FarewellFarmer);
        offerChoices();
        return true;
    case 5:
        sayVoiced(bob, "Knaves stole my radishes, one after another.");
        sayVoiced(bob, "The mayor's refuge in Millbrook is the right place for them.");
        if (talkedBefore)
            addChoice(20, nullptr, farmerbobtalk::AskMoons);
        addChoice(7, nullptr, farmerbobtalk::WhyCondemn);
        addChoice(6, nullptr, farmerbobtalk::FarewellFarmer);
        offerChoices();
        return true;
    case 6:
        sayVoiced(bob, "Farewell, Avatar.");
        // Every farewell of the early phase that is played in step sets this flag, here and in 8,
        // 9 and 10; a new way out of that phase should do the same, or the moons stay closed.
        setFlag(farmerbobtalk::FirstFarmerBobTopics);
        end();
        return true;
    case 7:
        sayVoiced(bob, "Condemn them? I'm helping them.");
        sayVoiced(bob, "Out there they have nothing worth stealing.");
        sayVoiced(bob, "No temptation, no thieves.");
        if (talkedBefore)
            addChoice(20, nullptr, "What about the moons?");
        addChoice(9, nullptr, "But what of compassion?");
        // Goes to the silent farewell in 10, not to 6, where he answers; both record the visit.
        addChoice(10, nullptr, farmerbobtalk::Farewell);
        offerChoices();
        return true;
    case 9:
        sayVoiced(bob, "I'm the most compassionate man in town!");
        // On a later visit the moons are still open, so the talk goes on. On the first there is
        // nothing left to ask, and he closes it himself, setting the flag as the other farewells
        // do.
        if (talkedBefore) {
            addChoice(20, nullptr, "What about the moons?");
            addChoice(10, nullptr, farmerbobtalk::Farewell);
            offerChoices();
        } else {
            sayVoiced(bob, "Farewell, now.");
            setFlag(farmerbobtalk::FirstFarmerBobTopics);
            end();
        }
        return true;
    case 10:
        setFlag(farmerbobtalk::FirstFarmerBobTopics);
        end();
        return true;
    case 19:
        sayVoiced(bob, "Well, that's a relief.");
        // Needs no test of talkedBefore: this entry is offered only by 4, and there only when the
        // flag was already set.
        addChoice(20, nullptr, farmerbobtalk::AskMoons);
        addChoice(7, nullptr, farmerbobtalk::WhyCondemn);
        addChoice(5, nullptr, farmerbobtalk::SoRight);
        addChoice(6, nullptr, farmerbobtalk::FarewellFarmer);
        offerChoices();
        return true;
    case 20:
        sayVoiced(bob, "They weave about the sky so a farmer can't plan his harvest.");
        // The moons are not offered again here, but 5 and 7 bring them back, so the player can go
        // round the early topics until he says farewell.
        addChoice(7, nullptr, farmerbobtalk::WhyCondemn);
        addChoice(5, nullptr, farmerbobtalk::SoRight);
        addChoice(6, nullptr, farmerbobtalk::FarewellFarmer);
        offerChoices();
        return true;
    case 8:
        sayVoiced(bob, "Those radish thieves! Millbrook is the place for them.");
        sayVoiced(bob, "The mayor knows what he's doing. Farewell.");
        setFlag(farmerbobtalk::FirstFarmerBobTopics);
        end();
        return true;
    case 11:
        sayVoiced(bob, "Avatar, thank you.");
        sayVoiced(bob, "The child who stole my radishes helps me with the crop now.");
        sayVoiced(bob, "I've never had a better harvest.");
        // This phase neither reads nor sets FirstFarmerBobTopics: its menus are the same on each
        // visit.
        addChoice(14, nullptr, "What if they steal again?");
        addChoice(12, nullptr, farmerbobtalk::Regrettable);
        addChoice(13, nullptr, farmerbobtalk::Farewell);
        offerChoices();
        return true;
    case 12:
        sayVoiced(bob, "It was. My heart was frozen.");
        sayVoiced(bob, "Given a chance, the poor work as hard as anyone.");
        sayVoiced(bob, "And I have help now.");
        addChoice(21, nullptr, "That's good to hear.");
        addChoice(16, nullptr, farmerbobtalk::Radishes);
        addChoice(15, nullptr, farmerbobtalk::Farewell);
        offerChoices();
        return true;
    case 13:
        sayVoiced(bob, "Good health to you, and don't forsake your brethren.");
        end();
        return true;
    case 14:
        sayVoiced(bob, "I was foolish about my radishes.");
        sayVoiced(bob, "I can spare a few.");
        // Entry 16 speaks these same lines but offers only the farewell. This one is reached from
        // 11, before the talk of his behaviour, so it still offers 12; 16 is reached from 12 or
        // 21, when that has been heard.
        addChoice(12, nullptr, farmerbobtalk::Regrettable);
        addChoice(15, nullptr, farmerbobtalk::Farewell);
        offerChoices();
        return true;
    case 16:
        sayVoiced(bob, "I was foolish about my radishes.");
        sayVoiced(bob, "I can spare a few.");
        addChoice(15, nullptr, farmerbobtalk::Farewell);
        offerChoices();
        return true;
    case 21:
        sayVoiced(bob, "The thanks are yours, Avatar.");
        addChoice(16, nullptr, farmerbobtalk::Radishes);
        addChoice(15, nullptr, farmerbobtalk::Farewell);
        offerChoices();
        return true;
    case 17:
        sayVoiced(bob, "You stole my goat! Get off my land!");
        sayVoiced(bob, "Avatar indeed. Hmph.");
        // He repeats the accusation at each talk until flag 11 is set, so the note is tied to
        // GoatJournal and made through the call that adds an entry once.
        addJournalEntryOnce(farmerbobtalk::GoatJournal,
                            makeUiLine("Someone who looks like me stole Farmer Bob's goat and ran off to the "
                                       "northeast."),
                            false);
        end();
        return true;
    case 18:
        // Reached once FalseAvatarRevealed is set, which happens when Evidious promises to be
        // himself.
        sayVoiced(bob, "I'm sorry I accused you of taking my goat, Avatar.");
        end();
        return true;
    default:
        return false;
    }
}
