/*
 * Runs the talks around a duel: the challenge before it, the taunts during it and the plea for
 * mercy after it. Steps 1, 2 and 101 to 104 are not reached from a choice, and most of them first
 * check whether the speaker is dead. Story flags remember the challenge, the fight and the mercy
 * between talks, so the same entry step can open the long talk, resume the fight or give a short
 * farewell.
 */
#include "talk/dialogues/OoliConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

constexpr int ZizuSaved = 17;
// Set only in step 9, when the avatar asks how he is known; it changes the wording of the plea in
// step 101.
constexpr int MayKnowOoli = 88;
constexpr int FightBegun = 518;
constexpr int Challenged = 520;

constexpr std::int32_t Fight = 10;

} // namespace

OoliConversationProcess::OoliConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("OoliConversationProcess");
    init({Npc});
}

bool OoliConversationProcess::step(std::int32_t current)
{
    NPCRecord* ooli = getParticipant(0);
    // Read afresh on each step. The participant is dereferenced before the switch, so its record
    // must exist whatever the step number is.
    const bool dead = ooli->flags & NPCRecord::flagDead;
    switch (current) {
    case 2:
        if (dead) {
            end();
            return true;
        }
        // The shout is heard once; later entries by step 2 pass silently to step 1, which picks
        // the talk from the other flags.
        if (!getFlag(Challenged)) {
            setFlag(Challenged);
            saysUnstaged(Npc, "Who dares come here? Show yourself!", false);
        }
        then(1);
        return true;
    case 1:
        if (dead) {
            end();
        } else if (getFlag(ZizuSaved)) {
            // Tested before FightBegun, which is never cleared here; in the other order an Ooli
            // who was spared after the fight would be sent back into it.
            saysUnstaged(Npc, "Take the glyph and go...", false);
            end();
        } else if (getFlag(FightBegun)) {
            // Once the fight has begun, talking skips the introduction and goes straight back to
            // the hostility.
            then(Fight);
        } else {
            says(Npc, "I expected you. You seek the glyph.");
            says(Npc, "Draw your sword!");
            addChoice(8, nullptr, "Who are you?");
            addChoice(9, nullptr, "How do you know who I am?");
            addChoice(Fight, nullptr, "I will happily draw my sword.");
            offerChoices();
        }
        return true;
    case 8:
        says(Npc, "I am Ooli of the Scaleguard, and I will report your death to my lord.");
        addChoice(9, nullptr, "How do you know who I am?");
        addChoice(Fight, nullptr, "I will happily draw my sword.");
        offerChoices();
        return true;
    case 9:
        says(Npc, "I have known you for many years.");
        says(Npc, "You will have eternity to think about it.");
        setFlag(MayKnowOoli);
        then(Fight);
        return true;
    // Step 12 is the refusal of mercy, so it renews the fight exactly as drawing the sword starts
    // it.
    case Fight:
    case 12:
        makeNpcCombatReady(ooli);
        setFlag(FightBegun);
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    case 102:
    case 103:
        if (dead) {
            end();
            return true;
        }
        says(Npc, current == 102 ? "You are stronger than I thought." : "You will not have the glyph!");
        then(Fight);
        return true;
    case 101:
        if (dead) {
            end();
            return true;
        }
        // Both wordings lead to the same three replies; the flag affects only this line.
        says(Npc, getFlag(MayKnowOoli) ? "Mercy! You do know me, old friend. I am your companion!"
                                       : "Mercy! I am your old companion!");
        journal("In Scornhold I faced my old companion Ooli.");
        addChoice(6, nullptr, "Liar! You are not my companion.");
        addChoice(5, nullptr, "Why did you fight me?");
        addChoice(4, nullptr, "How do I know you tell the truth?");
        offerChoices();
        return true;
    case 6:
        then(4);
        return true;
    case 4:
        says(Npc, "Look: my bow, and my lute.");
        says(Npc, "Spare me, old friend.");
        then(13);
        return true;
    case 5:
        says(Npc, "The Usurper possessed my soul and forced me.");
        says(Npc, "Have mercy!");
        // This answer goes directly to the verdict. Only the path through step 4 shows the proof
        // and passes step 13, where the item is triggered.
        then(14);
        return true;
    case 13:
        triggerItem(ooli, 1);
        then(14);
        return true;
    case 14:
        addChoice(12, nullptr, "Your trickery will not fool me.");
        addChoice(11, nullptr, "Very well, I will have mercy.");
        offerChoices();
        return true;
    case 11:
        says(Npc, "Thank you. Take the glyph.");
        avatarSays("Go to the Scaleguard and tell them I am back.");
        avatarSays("I will free our friend.");
        // From now on step 1 gives only the short line about the glyph and ends, instead of a
        // fight.
        setFlag(ZizuSaved);
        end();
        return true;
    case 104:
        // The idle song stops for good after the challenge, since step 2 sets this flag and
        // nothing here clears it.
        if (!getFlag(Challenged))
            saysUnstaged(Npc, "La la la...", false);
        end();
        return true;
    default:
        return false;
    }
}
