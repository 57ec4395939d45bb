/*
 * Plays two court cases and a later hearing that clears the condemned. Entries 100 to 122 hold a
 * speaker's turn each and mostly end the talk at once, so the next turn has to be started from
 * outside. Some run on through steps 4 to 6, which trigger items. The hearing, 123 and 124, runs
 * through by itself, and entry 1 is the judge's answer to the avatar.
 */
#include "talk/regions/GreyConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

constexpr int JusticeCleansed = 249;
constexpr int TrialComplete = 195;
constexpr int NameCleared = 289;

} // namespace

GreyConversationProcess::GreyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("GreyConversationProcess");
    init({Npc, JeanPaul, Korvessal, Zuriv});
}

// Builds the line itself instead of using says, then sets a value on the line's camera, chosen
// separately for each line.
void GreyConversationProcess::court(int npc, const char* text, std::int32_t value)
{
    say(makeLine(getNpcRecord(npc), text, -1, 0), -1, 0, 1, 0, 100);
    // Without a camera the value is dropped and the line is still spoken.
    if (CameraBlock* camera = getFirstLineCamera())
        camera->textValue = value;
}

bool GreyConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The warning below refers back to entry 120, where the judge threatens the avatar with
        // contempt.
        if (getFlag(JusticeCleansed)) {
            says(Npc, "This town owes thee a debt for cleansing the shrine.");
            says(Npc, "We have regained our sense of justice.");
            says(Npc, "Now go and free the innocent I jailed. Farewell.");
        } else {
            says(Npc, "I meant it when I warned thee of contempt of court.");
        }
        end();
        return true;
    case 100:
        court(Npc, "I have heard all the evidence. Is there anything further?", 7);
        // A break leads to the shared end() below the switch. Steps that chain on with then return
        // true instead, so that end() is not called after it.
        break;
    case 101:
        court(JeanPaul, "I swear I am innocent!", 5);
        break;
    case 102:
        court(Npc, "That will do.", 4);
        break;
    case 103:
        court(JeanPaul, "But, your honour...", 7);
        break;
    case 104:
        court(Npc, "The tavern keeper knowingly let a patron become drunk,", 8);
        court(Npc, "and did not warn him of the danger.", 20);
        break;
    case 105:
        court(JeanPaul, "That is not fair!", 4);
        break;
    case 106:
        court(Npc, "The court finds thee guilty as charged.", 12);
        court(Npc, "Thou shalt go to prison to await death by fire.", 10);
        break;
    case 107:
        court(JeanPaul, "It cannot be!", 3);
        break;
    case 108:
        court(Npc, "It is.", 5);
        // The last turn of the tavern keeper's case runs on into 4, which triggers the judge's
        // item with 1 and ends the talk.
        then(4);
        return true;
    case 4:
        triggerItem(getParticipant(0), 1);
        break;
    case 109:
        court(Npc, "The court will hear the next case. Who brings it?", 8);
        break;
    case 110:
        court(Korvessal, "I bring the case.", 7);
        break;
    case 111:
        court(Npc, "Who is accused, and of what?", 6);
        break;
    // The whole charge is one entry, so these five lines follow one another without a new start.
    case 112:
        court(Korvessal, "Zuriv is accused of the wilful destruction of the Gargoyle race,", 8);
        court(Korvessal, "of the fall of the dome of Aquelle,", 8);
        court(Korvessal, "of the killing of the Queen,", 8);
        court(Korvessal, "and of the destruction of the egg nest.", 8);
        court(Korvessal, "She is guilty of them all.", 7);
        break;
    case 113:
        court(Npc, "The charge is genocide. How does the defendant plead?", 6);
        break;
    case 114:
        // Speaker 0 is the avatar, who also owns up to the deed in entry 119.
        court(0, "I have something to say.", 5);
        break;
    case 115:
        court(Npc, "Silence! How does the defendant plead?", 8);
        break;
    case 116:
        court(Defendant, "Does it matter how I plead?", 6);
        break;
    case 117:
        court(Npc, "The defendant will enter her plea.", 9);
        break;
    case 118:
        court(Defendant, "Guilty.", 6);
        break;
    case 119:
        court(0, "She did nothing. I did it.", 7);
        break;
    case 120:
        court(Npc, "Be quiet. She is obviously guilty.", 8);
        court(Npc, "One more word and I hold thee in contempt, punished by death at the stake.", 9);
        court(Npc, "Zuriv is guilty of genocide and will burn.", 9);
        court(Npc, "She goes to the prison Blackgaol. Any final words?", 12);
        // Set with the verdict, before the last words and the removal in 121 and 122. Elaina's
        // talk reads the same flag, 195, to change from awaiting the trial to gloating over it.
        setFlag(TrialComplete);
        break;
    case 121:
        court(Defendant, "I scorn the justice of this court.", 6);
        break;
    case 122:
        court(Npc, "Take her away.", 8);
        // Has no guard flag, unlike journalOnce, so each run of this entry calls it again.
        journal("I cannot believe that Zuriv was condemned for genocide.");
        then(5);
        return true;
    case 5:
        // Second of three chained steps, 122 to 5 to 6: the judge's item is triggered with 3 here,
        // then Korvessal's with 2 in the next step, which ends the talk.
        triggerItem(getParticipant(0), 3);
        then(6);
        return true;
    case 6:
        triggerItem(getNpcRecord(Korvessal), 2);
        break;
    case 123:
        // The hearing uses says rather than court, so no camera values are set for its lines.
        says(Korvessal, "Pride destroyed my people, not the Avatar.");
        says(Korvessal, "Neither he nor Zuriv would have brought me an egg had they wanted my people dead.");
        says(Korvessal, "I ask that their names be cleared.");
        says(Korvessal, "I thank the court.");
        then(124);
        return true;
    case 124:
        says(Npc, "The court has heard the plea.");
        says(Npc, "Zuriv is innocent and cleared of all charges.");
        says(Npc, "The court apologises and releases her.");
        says(Npc, "I apologise to thee as well, Avatar.");
        says(Npc, "I had lost sight of justice.");
        says(Npc, "I thank thee.");
        says(Npc, "The court is dismissed.");
        // Set once the judge has spoken the acquittal. Entry 1 does not look at it; the judge's
        // later manner depends on flag 249.
        setFlag(NameCleared);
        break;
    default:
        // Leaves the function before the shared end(), so an unknown entry is reported as
        // unhandled and not ended here.
        return false;
    }
    end();
    return true;
}
