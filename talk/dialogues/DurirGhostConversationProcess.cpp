/*
 * Gives the ghost's talks, each entered by its own state number and closed by end() in its last
 * step. The ritual talk is built by startFromRitual, which forces the state instead of taking it
 * from the entry words, and it records its outcome in four flags and the journal. State 1 depends
 * on the Abyss flag and on who stands in the gathering area, and state 101 passes on to state 4,
 * which fires a trigger.
 */
#include "talk/dialogues/DurirGhostConversationProcess.h"

#include "npc/NPCRecord.h"

#include <new>

namespace {

// Zizu's ghost, Oriel's ghost, Seline's ghost, Tamsin's ghost, Alderic's ghost.
constexpr int FallenCompanions[5] = {200, 153, 93, 178, 177};

} // namespace

DurirGhostConversationProcess::DurirGhostConversationProcess(Item* item, Item* other, std::int32_t a,
                                                             std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("DurirGhostConversationProcess");
    init({Npc});
}

DurirGhostConversationProcess* DurirGhostConversationProcess::startFromRitual(Item* ghost, Item* other)
{
    // A failed allocation yields null instead of an exception, and that null goes straight to the
    // caller, who has to check for it.
    auto* talk = new (std::nothrow) DurirGhostConversationProcess(ghost, other, 0, 0);
    if (talk) {
        // Both fields are overwritten, so neither the current state nor the one to return to keeps
        // what the constructor made of the two zero entry words.
        talk->returnState = RitualState;
        talk->state = RitualState;
    }
    return talk;
}

void DurirGhostConversationProcess::says(const char* text)
{
    speak(getParticipant(0), text);
}

void DurirGhostConversationProcess::avatarSays(const char* text)
{
    speak(avatarRecord(), text);
}

bool DurirGhostConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1: {
        // Until the Abyss flag is set this entry ends silently, with no line and no journal entry.
        if (!getFlag(BeenToAbyss)) {
            end();
            return true;
        }
        bool gathered = false;
        // One companion in the area is enough for the lines about all of them. If only NPC 93 is
        // there, the loop passes 200 and 153, stops at 93 and does not look at 178 or 177. With
        // none there, the ghost speaks of his own return alone.
        for (int npc : FallenCompanions) {
            if (isNpcInArea(getNpcRecord(npc), GatheringArea)) {
                gathered = true;
                break;
            }
        }
        if (gathered) {
            says("Our fallen companions have gathered here to wait with me.");
            says("Once the last shrine is cleansed, all of us will rise to help thee in the final step.");
            says("Go and greet them, my friend.");
            // Both branches pass the same guard, so the two wordings count as one journal entry. A
            // separate guard for each would let a later visit add the second wording as well.
            addJournalEntryOnce(ResurrectionGuard,
                                makeUiLine("Durir said the fallen companions will rise again once the Shrine of "
                                           "Spirituality is cleansed."),
                                false);
        } else {
            says("It is good to see thee. The journey is almost over.");
            says("Once the last shrine is cleansed, I will rise again.");
            says("Let us get to it.");
            addJournalEntryOnce(ResurrectionGuard,
                                makeUiLine("Durir said he will rise again once the Shrine of Spirituality is "
                                           "cleansed."),
                                false);
        }
        end();
        return true;
    }
    case 2:
        sayLineUnstaged(getParticipant(0), "Well met, old friend.");
        end();
        return true;
    // State 101 comes here once its lines are done, so trigger 1 fires in a step of its own after
    // the talk about the chalice.
    case 4:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case RitualState:
        // The camera settings come before the first line so that they are in place for the whole
        // ritual talk. No other state here changes them.
        randomCamera = 1;
        minCameraDistance = 400.0f;
        says("Greetings, my old friend.");
        says("I see thee struggling to save this land once more.");
        says("The Usurper's grip is strong.");
        says("The struggle will be long. Remain strong.");
        avatarSays("I will live up to thine example, Durir.");
        says("Look to thyself, not to me.");
        says("I know thou seekest the Chalice of Honor, the sacred sigil of Ravuvor.");
        avatarSays("I must find the chalice.");
        says("It lies in a chamber of the dungeon of Dolmoor, behind a crystal barrier.");
        says("Speak the Mantra of Honor there, vosk, and the barrier will fall.");
        avatarSays("I will go to the dungeon.");
        says("Walk with the virtues, Avatar.");
        // These flags are set in the same step as the lines, whatever the player does next, since
        // this talk offers no replies. KnowsHonorMantra is not set with them: it serves as the
        // guard of the journal entry below.
        setFlag(ToldMantra);
        setFlag(GhostRaised);
        setFlag(AshesPlaced);
        setFlag(TalkedAtShrine);
        addJournalEntryOnce(KnowsHonorMantra,
                            makeUiLine("Durir's spirit told me the Chalice of Honor lies behind a crystal barrier in "
                                       "the dungeon of Dolmoor; the Mantra of Honor, vosk, removes it. His spirit "
                                       "remains strong."),
                            false);
        end();
        return true;
    case 101:
        says("Is there trouble with the chalice?");
        avatarSays("Dureviriri destroyed it.");
        says("He destroyed only its symbol.");
        says("The chalice is no thing of gold or stone.");
        says("It is the honor of the people of Ravuvor.");
        says("Only the crude vessel was broken.");
        avatarSays("Then what must I do?");
        says("The people's honor is lost, not destroyed.");
        says("Choose another chalice from this room and take it back to them.");
        says("When they understand, it will be filled with their honor.");
        says("It will not be easy.");
        avatarSays("I will do it.");
        says("Farewell, my friend.");
        addJournalEntryOnce(ChaliceGuard,
                            makeUiLine("Durir said a new chalice can replace the destroyed one once the people of "
                                       "Ravuvor are convinced."),
                            false);
        // The talk must not end here, because state 4 still has to fire the trigger and calls
        // end() itself.
        then(4);
        return true;
    default:
        return false;
    }
}
