/*
 * Plays a rebel leader's talk in which the avatar's replies decide whether he is welcomed or
 * attacked. Step 1 first settles talks already decided by earlier events and opens the full talk
 * at 4 only when none applies. Flattery leads into a group of questions, steps 7, 8, 9 and 13,
 * with no way to the fight, while naming the winged as leaders leads through 14 to step 10, which
 * makes the speaker an enemy.
 */
#include "talk/dialogues/OstrevanConversationProcess.h"

namespace ostrevantalk {

constexpr int DomeCollapsed = 189;
constexpr int AccusedThaddol = 202;
// Only read here: it opens the question about Thaddol's house in steps 7, 8 and 13, and without it
// the accusation in step 9 cannot be reached.
constexpr int KnowsThaddol = 394;
constexpr int Attacked = 468;
constexpr int HouseGuard = 535;
constexpr int AquelleGuard = 728;

constexpr std::int32_t Leave = 5;
constexpr std::int32_t Aquelle = 7;
constexpr std::int32_t House = 9;

constexpr const char* Farewell = "Farewell.";
constexpr const char* AskFear = "Why do the drones fear the winged?";
constexpr const char* AskAquelle = "Tell me about Aquelle.";
constexpr const char* WingedLead = "Are not the winged the leaders?";
constexpr const char* WiseLeader = "Thou art a wise leader.";

} // namespace ostrevantalk

OstrevanConversationProcess::OstrevanConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("OstrevanConversationProcess");
    init({Npc});
}

// Speaks the lines shared by steps 11, 12 and 13 and leaves the replies to them; a caller must add
// its own and offer them, or the avatar has nothing to pick.
void OstrevanConversationProcess::fear()
{
    says("The winged are jealous of us.");
    says("They treat us as stupid slaves, and they kill us.");
    says("But we will win this civil war.");
}

bool OstrevanConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Tested first, so an earlier attack outweighs the other flags. Passing on to step 10
        // makes him hostile again on each new talk.
        if (getFlag(ostrevantalk::Attacked)) {
            says("Death to the False Prophet!");
            then(10);
            return true;
        }
        // The fallen city comes before the accusation: with both flags set, only the betrayal line
        // is heard.
        if (getFlag(ostrevantalk::DomeCollapsed))
            says("The False Prophet betrayed us and destroyed our city.");
        else if (getFlag(ostrevantalk::AccusedThaddol))
            says("I am busy planning our next attack.");
        else {
            // Returns here because the end() below is meant for the two single-line answers and
            // would close the talk that step 4 is to open.
            then(4);
            return true;
        }
        end();
        return true;
    case 2:
        sayLineUnstaged(getParticipant(0), "Please, do not kill me!");
        end();
        return true;
    case 4:
        says("I took thee for one of the winged, but thou art a wingless human. Hast thou come to join us?");
        reply(ostrevantalk::Leave, ostrevantalk::Farewell);
        reply(11, ostrevantalk::AskFear);
        reply(6, "Who art thou?");
        offerChoices();
        return true;
    case 6:
        says("I am Ostrevan, leader of the wingless master race.");
        says("Thou must be proud to stand with me.");
        reply(ostrevantalk::Leave, "Quite proud. Farewell.");
        reply(14, ostrevantalk::WingedLead);
        // The same question has three step numbers, and the number chosen records where it was
        // asked. From here it is 12, which keeps the replies about leaders; from step 4 it is 11,
        // which leads back to who he is; after the flattery it is 13, which keeps the questions
        // about Aquelle and the house.
        reply(12, ostrevantalk::AskFear);
        reply(8, ostrevantalk::WiseLeader);
        offerChoices();
        return true;
    case 11:
        fear();
        reply(ostrevantalk::Leave, ostrevantalk::Farewell);
        reply(6, "Who art thou?");
        offerChoices();
        return true;
    case 12:
        fear();
        reply(ostrevantalk::Leave, ostrevantalk::Farewell);
        reply(14, ostrevantalk::WingedLead);
        reply(8, ostrevantalk::WiseLeader);
        offerChoices();
        return true;
    case 13:
        fear();
        reply(ostrevantalk::Leave, ostrevantalk::Farewell);
        reply(ostrevantalk::Aquelle, ostrevantalk::AskAquelle);
        if (getFlag(ostrevantalk::KnowsThaddol))
            reply(ostrevantalk::House, "Where is Thaddol's house?");
        offerChoices();
        return true;
    case 8:
        says("Thou must be proud to join the true master race.");
        reply(ostrevantalk::Leave, ostrevantalk::Farewell);
        reply(ostrevantalk::Aquelle, ostrevantalk::AskAquelle);
        reply(13, ostrevantalk::AskFear);
        if (getFlag(ostrevantalk::KnowsThaddol))
            reply(ostrevantalk::House, "Where is Thaddol's house?");
        offerChoices();
        return true;
    case ostrevantalk::Aquelle:
        says("We drones built this city.");
        says("We were never credited for it.");
        // Steps 7 and 13 lead to each other, so this can run several times in one talk and must
        // write its entry only once.
        journalOnce(ostrevantalk::AquelleGuard, "Ostrevan says the drones built Aquelle.");
        reply(ostrevantalk::Leave, ostrevantalk::Farewell);
        reply(13, ostrevantalk::AskFear);
        if (getFlag(ostrevantalk::KnowsThaddol))
            reply(ostrevantalk::House, "Where is Thaddol's house?");
        offerChoices();
        return true;
    case ostrevantalk::House:
        // Changes later talks, not this one: the replies below still go on, but the next talk gets
        // only the line about planning an attack, unless a flag tested earlier applies.
        setFlag(ostrevantalk::AccusedThaddol);
        says("Thaddol killed my brother Deresh.");
        says("He took the body into his floating house.");
        says("I order Thaddol's death.");
        journalOnce(ostrevantalk::HouseGuard, "Ostrevan says Thaddol killed his brother Deresh.");
        reply(ostrevantalk::Leave, ostrevantalk::Farewell);
        reply(ostrevantalk::Aquelle, ostrevantalk::AskAquelle);
        reply(13, ostrevantalk::AskFear);
        offerChoices();
        return true;
    case 14:
        says("Thou art a friend of the winged. Thou must die!");
        then(10);
        return true;
    case 10:
        // Remembered so that the next talk skips every question and returns to this step; setting
        // the enemy alone would leave step 1 to open a peaceful talk.
        setFlag(ostrevantalk::Attacked);
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    case ostrevantalk::Leave:
        end();
        return true;
    default:
        return false;
    }
}
