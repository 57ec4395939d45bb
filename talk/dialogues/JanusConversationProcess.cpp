/*
 * Plays a scene for two speakers, with a single flag deciding its tone. Step 1 opens the talk: 10
 * asks for directions and gets contradictory ones, while 11 is an apology that runs to its end
 * without choices. Step 2 is the gossip spoken in passing, heard only while the flag is clear.
 */
#include "talk/dialogues/JanusConversationProcess.h"

namespace {

constexpr int HonestyCleansed = 49;

} // namespace

JanusConversationProcess::JanusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("JanusConversationProcess");
    // The order matters: step() takes participant 0 as Janus and participant 1 as Linda, so
    // swapping the two here would swap their lines.
    init({Npc, Linda});
}

bool JanusConversationProcess::step(std::int32_t current)
{
    NPCRecord* janus = getParticipant(0);
    NPCRecord* linda = getParticipant(1);
    switch (current) {
    case 1:
        then(getFlag(HonestyCleansed) ? 11 : 10);
        return true;
    case 2:
        // Once honesty is restored the gossip is left out and the step simply ends, as it would
        // contradict the apology of step 11.
        if (!getFlag(HonestyCleansed)) {
            sayLineUnstaged(janus, "Look who it is. They say he breaks hearts wherever he goes.");
            sayLineUnstaged(linda, "I heard he left a bride at every shrine.");
            sayLineUnstaged(janus, "Two brides, I heard.");
            sayLineUnstaged(linda, "Do not let him catch your eye, dear.");
            sayLineUnstaged(janus, "Too late for that, I fear!");
        }
        end();
        return true;
    case 10:
        sayVoiced(janus, "Well, good day to you, stranger.");
        addChoice(5, nullptr, "Greetings, ladies. Can you direct me to the Rozavud?");
        addChoice(4, nullptr, "I will leave you to your gossip.");
        offerChoices();
        return true;
    case 5:
        sayVoiced(janus, "Go down to the harbour, swim across the bay and turn left at the second cloud.");
        sayVoiced(linda, "Nonsense! Climb the bell tower and walk along the rooftops until you reach it.");
        // The follow-up question leads to step 7, where the two answer with opposite directions,
        // so neither path through this talk gives the avatar a usable way.
        addChoice(7, nullptr, "But which direction?");
        addChoice(6, nullptr, "Thank you, ladies. Farewell.");
        offerChoices();
        return true;
    case 7:
        sayVoiced(janus, "West!");
        sayVoiced(linda, "East!");
        addChoice(9, nullptr, "Women!");
        addChoice(8, nullptr, "Thank you. I will find my own way.");
        offerChoices();
        return true;
    case 11:
        sayVoiced(janus, "Oh, it is you. We owe you an apology.");
        sayVoiced(linda, "We do. We said dreadful things about you.");
        sayVoiced(janus, "And we sent you the wrong way on purpose.");
        sayVoiced(linda, "Everyone in town lied in those days.");
        sayVoiced(janus, "That is no excuse, Linda.");
        sayVoiced(linda, "No, it is not. I am sorry.");
        sayVoiced(janus, "So am I.");
        sayVoiced(linda, "You restored honesty to Vezereve.");
        sayVoiced(janus, "We cannot thank you enough.");
        // The only true direction is given here, in the branch after the cleansing; the earlier
        // branch names west and east.
        sayVoiced(linda, "The Rozavud is to the north, by the way.");
        sayVoiced(janus, "Truly, this time!");
        end();
        return true;
    default:
        return false;
    }
}
