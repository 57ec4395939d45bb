/*
 * Shows a drinker's change of heart as the town's story moves on. Entry 1 looks at the story flags
 * and either jumps to a matching scene or gives a greeting that changes after the first meeting.
 * Entry 100 is a separate exchange of unstaged lines in which he admits keeping the gold.
 */
#include "talk/regions/EmileConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

constexpr int HonorCleansed = 117;
constexpr int PeopleConvinced = 120;
constexpr int ChaliceRetrieved = 121;
constexpr int MetEmile = 131;

} // namespace

EmileConversationProcess::EmileConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("EmileConversationProcess");
    init({Npc});
}

bool EmileConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The first flag that is set wins, so their order decides the scene. With 120 and 121 both
        // set and 117 unset, the talk goes to 4, not to the cup scene at 5.
        if (getFlag(HonorCleansed)) {
            then(6);
        } else if (getFlag(PeopleConvinced)) {
            then(4);
        } else if (getFlag(ChaliceRetrieved)) {
            then(5);
        } else if (!getFlag(MetEmile)) {
            // Reached only when none of the three story flags is set; an avatar who first calls
            // later leaves this flag unset. Setting it turns the next such visit into the mumble
            // below.
            setFlag(MetEmile);
            says("Welcome to Ravuvor, stranger! Now, back to my drink.");
            end();
        } else {
            says("Mmph... leave me be...");
            end();
        }
        return true;
    case 4:
        says("I feel bad about Sergio's gold, Synnovea.");
        synnovea("The gold thou didst find?");
        says("I did not find it. I saw him drop it and kept it.");
        synnovea("Then thou shouldst pay it back.");
        says("I think I should.");
        says("I shall think about how, over another drink.");
        end();
        return true;
    case 5:
        says("What a fine cup thou hast there!");
        says("Synnovea, come and look at this!");
        end();
        return true;
    case 6:
        synnovea("How did it go with Sergio?");
        says("I confessed everything.");
        says("I shall repay him from my drinking money.");
        synnovea("Good for thee, Emile.");
        synnovea("This drink is on the house.");
        end();
        return true;
    case 100:
        sayLineUnstaged(getParticipant(0), "Another round, Synnovea!");
        // Synnovea is not in the list given to init, so she has no participant index and her
        // record is looked up by number.
        sayLineUnstaged(getNpcRecord(Synnovea), "Hast thou the gold for it?");
        sayLineUnstaged(getParticipant(0), "I have gold enough.");
        sayLineUnstaged(getNpcRecord(Synnovea), "Where didst thou get it?");
        sayLineUnstaged(getParticipant(0), "Sergio dropped it in the street. I kept it.");
        sayLineUnstaged(getNpcRecord(Synnovea), "Then pour thine own drink.");
        end();
        return true;
    default:
        return false;
    }
}
