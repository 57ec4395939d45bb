/*
 * Carries a prisoner's talk that ends with the way to a pair of flying boots, and the short scenes
 * that follow it. Step 1 chooses by flag and by area between silence, the secret wall and the full
 * talk from step 5. The full talk narrows from the killings to the boots and closes through step
 * 15, which triggers the NPC. The secretWall helper serves two steps and ends the conversation
 * itself.
 */
#include "talk/dialogues/NamelessConversationProcess.h"

namespace namelesstalk {

constexpr int SparedNameless = 187;
constexpr int KilledNameless = 188;
constexpr int DomeCollapsed = 189;
constexpr int ShowedWall = 382;
constexpr int CellGuard = 729;
constexpr int BootsGuard = 730;
constexpr int Cell = 39;

constexpr std::int32_t Leave = 6;
constexpr const char* NoTime = "I have no time for thee, child.";

} // namespace namelesstalk

NamelessConversationProcess::NamelessConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("NamelessConversationProcess");
    init({Npc});
}

void NamelessConversationProcess::secretWall()
{
    // The flag splits a first telling from a reminder. It also keeps the journal entry single,
    // which is why the plain journal call below needs no guard number.
    if (getFlag(namelesstalk::ShowedWall)) {
        says("Go through the wall to the boots. I will kill Valkadesh.");
    } else {
        setFlag(namelesstalk::ShowedWall);
        says("My secret wall is an illusion. The body hidden behind it has boots that let one fly.");
        says("I will kill Valkadesh.");
        journal("Behind Nameless's secret wall lies a body with boots that let one fly.");
    }
    // Both branches meet here, so steps 4 and 16 need only call the helper and return; they must
    // not add lines after it.
    end();
}

bool NamelessConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The collapsed dome is tested first and silences her wherever she stands. After that,
        // area 39 selects the secret wall and any other place the full talk.
        if (getFlag(namelesstalk::DomeCollapsed))
            end();
        else if (isNpcInArea(getParticipant(0), namelesstalk::Cell))
            then(16);
        else
            then(5);
        return true;
    case 2:
        // Both flags are needed: with either one unset the step ends without speech and without
        // the trigger in step 14.
        if (getFlag(namelesstalk::SparedNameless) && getFlag(namelesstalk::DomeCollapsed)) {
            says("I have killed the evil Valkadesh, to prove that I am good.");
            then(14);
        } else {
            end();
        }
        return true;
    case 4:
        // Reaches the same speech as step 16, but checks first that KilledNameless is not set.
        if (getFlag(namelesstalk::KilledNameless))
            end();
        else
            secretWall();
        return true;
    case 16:
        secretWall();
        return true;
    case 5:
        says("Thank thee for being wingless, like me.");
        reply(namelesstalk::Leave, namelesstalk::NoTime);
        reply(7, "Why art thou locked in here?");
        reply(8, "Who art thou?");
        offerChoices();
        return true;
    case 7:
        says("They will kill me for killing winged ones,");
        says("and their workers.");
        journalOnce(namelesstalk::CellGuard, "Nameless is locked up for killing winged gargoyles and drones.");
        reply(namelesstalk::Leave, namelesstalk::NoTime);
        reply(9, "Why art thou killing gargoyles?");
        reply(8, "Who art thou?");
        offerChoices();
        return true;
    case 8:
        says("I am too young to have a name. They call me bad.");
        reply(namelesstalk::Leave, namelesstalk::NoTime);
        reply(7, "Why art thou locked in here?");
        reply(10, "Why dost thou say thou art bad?");
        offerChoices();
        return true;
    case 10:
        // No words of its own: asking why she is bad gets the same answer as asking why she is
        // locked in.
        then(7);
        return true;
    case 9:
        says("I killed a worker, to fly with its boots and prove myself good.");
        reply(namelesstalk::Leave, namelesstalk::NoTime);
        reply(11, "Thou didst kill a drone?");
        // The boots question skips past step 11 to step 12. Step 12 is in turn the only step that
        // offers 13, so the player must hear that the boots are a gift before asking to see them.
        reply(12, "Thou hast boots that let thee fly?");
        offerChoices();
        return true;
    case 11:
        says("The worker had boots.");
        says("I kill to prove myself.");
        reply(namelesstalk::Leave, namelesstalk::NoTime);
        reply(12, "Thou hast boots that let thee fly?");
        offerChoices();
        return true;
    case 12:
        says("The boots do not fit my feet.");
        says("I give them to thee, to fly and kill the bad ones.");
        reply(namelesstalk::Leave, namelesstalk::NoTime);
        reply(13, "I would like to see these boots.");
        offerChoices();
        return true;
    case 13:
        says("Kill the winged leaders, and Valkadesh.");
        says("Follow me to the boots.");
        journalOnce(namelesstalk::BootsGuard, "Nameless will lead me to boots that let one fly.");
        then(15);
        return true;
    case 15:
        // Steps 15 and 14 trigger the same participant with different numbers, 1 when she leads
        // the way to the boots and 2 after she reports killing Valkadesh.
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 14:
        triggerItem(getParticipant(0), 2);
        end();
        return true;
    // Leaving ends the talk with no reply from her; this answer heads every menu in the dialogue.
    case namelesstalk::Leave:
        end();
        return true;
    default:
        return false;
    }
}
