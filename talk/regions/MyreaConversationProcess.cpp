/*
 * Runs a step-numbered conversation whose branches hang on saved flags. Step 1 picks the opening;
 * later steps speak and then either queue replies, whose numbers are the steps they lead to, or
 * end the talk. The menus are closed by topics(), which adds the quest question when it applies,
 * so it has to be the last call of a menu step.
 */
#include "talk/regions/MyreaConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

// Raphael's, Rupert's and the townspeople's files hold their own copies of 117, so a change here
// must be made there too.
constexpr int HonorCleansed = 117;
constexpr int SeekingDurir = 436;
constexpr int MetMyrea = 437;
constexpr int DurirGuard = 693;

} // namespace

MyreaConversationProcess::MyreaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("MyreaConversationProcess");
    init({Npc});
}

// Callers queue their own replies first, because offerChoices() is called at the end here. The
// question leading to the spell in step 8 is added only while flag 436 is set.
void MyreaConversationProcess::topics()
{
    if (getFlag(SeekingDurir))
        reply(8, "How can I contact Durir?");
    offerChoices();
}

bool MyreaConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Tested first, so a restored shrine skips the questions even at a first meeting.
        if (getFlag(HonorCleansed)) {
            then(6);
        } else if (getFlag(MetMyrea)) {
            then(5);
        } else {
            setFlag(MetMyrea);
            then(4);
        }
        return true;
    case 2:
        if (getFlag(HonorCleansed))
            sayLineUnstaged(getParticipant(0), "Hail, saviour of Ravuvor!");
        else
            sayLineUnstaged(getParticipant(0), "Can it be? Is that the Avatar?");
        end();
        return true;
    case 4:
    case 5:
        // Only the opening words differ between a first and a later talk; the menu below serves
        // both.
        if (current == 4) {
            says("Ravuvor wallows in dishonor.");
            says("Help its people, Avatar.");
        } else {
            says("What dost thou seek?");
        }
        reply(10, "Goodbye.");
        reply(9, "How did the people lose their honor?");
        reply(7, "Who art thou?");
        topics();
        return true;
    case 6:
        says("The people have embraced honor again.");
        says("Thank thee, Avatar.");
        end();
        return true;
    case 7:
        says("I am Myrea, keeper of this shrine. Thy destiny brought thee here, Avatar.");
        reply(10, "Goodbye.");
        reply(9, "How did the people lose their honor?");
        topics();
        return true;
    case 8:
        says("Seek Durir's remains in the fortress of the paladins.");
        says("Place them on the Shrine of Honor.");
        says("Durir will come forth.");
        says("He will give thee guidance.");
        // The step can be reached again while flag 436 stays set, so learnSpell() may be called
        // repeatedly; the journal entry has its own guard.
        avatarRecord()->learnSpell(CallSpell);
        journalOnce(DurirGuard, "Myrea told me to place Durir's remains from the paladins' fortress on the Shrine "
                                "of Honor.");
        end();
        return true;
    case 9:
        says("The shrine became corrupt.");
        says("And the people lost their honor with it.");
        says("Help them, Avatar.");
        reply(10, "Goodbye.");
        reply(7, "Who art thou?");
        topics();
        return true;
    case 10:
        says("Farewell, Avatar.");
        end();
        return true;
    default:
        return false;
    }
}
