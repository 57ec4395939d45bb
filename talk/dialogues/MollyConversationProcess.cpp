/*
 * Tells the story of a ruined village through questions that open one another up. Step 1 picks
 * either the full talk from step 6 or, once the player has heard how the men died, one of two
 * brief closing lines. Within the full talk step 7 has to be heard before the questions about the
 * enslaved and the killed appear, and step 10 before the one about the families. Goodbye, step 12,
 * is part of every menu.
 */
#include "talk/dialogues/MollyConversationProcess.h"

namespace mollytalk {

constexpr int ToldHowMenDied = 231;
constexpr int DragonDead = 232;
constexpr int JournalTown = 603;
constexpr int JournalCult = 604;

constexpr const char* Goodbye = "Goodbye.";
constexpr const char* Enslaved = "How were they enslaved?";
constexpr const char* Killed = "How were they killed?";
constexpr const char* WhoAreYou = "Who art thou?";

} // namespace mollytalk

MollyConversationProcess::MollyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("MollyConversationProcess");
    init({Npc});
}

bool MollyConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // DragonDead counts only after ToldHowMenDied is set: told and dead gives step 4, told and
        // not dead gives step 5. If the dragon died before the player asked, the full talk at step
        // 6 still runs.
        if (getFlag(mollytalk::ToldHowMenDied))
            then(getFlag(mollytalk::DragonDead) ? 4 : 5);
        else
            then(6);
        return true;
    case 2:
        saysUnstaged(Npc, "Stranger, leave this place.", true);
        end();
        return true;
    case 4:
        says("Thank thee for killing the dragon that destroyed my village. I heard her death cry.");
        says("The dead are avenged.");
        end();
        return true;
    case 5:
        says("Please leave, out of respect for the dead.");
        end();
        return true;
    case 6:
        says("Leave, and do not disturb the resting spirits.");
        reply(12, mollytalk::Goodbye);
        reply(7, "What happened here?");
        reply(8, mollytalk::WhoAreYou);
        offerChoices();
        return true;
    case 7:
        says("The dragon Zeroriri turned our town into a cemetery.");
        says("No man is left. The rest were killed or enslaved.");
        // Nothing after step 7 leads back to it, but a player who leaves without reaching step 10
        // starts again from step 6 next time. The guard number keeps that second hearing out of
        // the journal.
        journalOnce(mollytalk::JournalTown, "The dragon Zeroriri destroyed Molly's village; its men were killed or enslaved.");
        reply(12, mollytalk::Goodbye);
        reply(9, mollytalk::Enslaved);
        reply(10, mollytalk::Killed);
        reply(13, mollytalk::WhoAreYou);
        offerChoices();
        return true;
    case 8:
        says("I am Molly, one of the few left alive. Thou shouldst leave.");
        reply(12, mollytalk::Goodbye);
        reply(7, "What happened here?");
        offerChoices();
        return true;
    // Answers the same question as step 8 for a player who already knows what happened. Step 8
    // comes from the opening menu and still offers step 7, while this one offers the follow-ups,
    // steps 9 and 10.
    case 13:
        says("I am Molly. Few of us are left alive.");
        reply(12, mollytalk::Goodbye);
        reply(9, mollytalk::Enslaved);
        reply(10, mollytalk::Killed);
        offerChoices();
        return true;
    case 9:
        says("Xarnthal formed a cult to worship the dragon, so that she would spare the town.");
        says("After the raiding party died, she took the whole cult into the dungeon.");
        says("Enslaved forever.");
        journalOnce(mollytalk::JournalCult, "Xarnthal's cult worshipped the dragon, who took it into her dungeon.");
        reply(12, mollytalk::Goodbye);
        reply(10, mollytalk::Killed);
        reply(13, mollytalk::WhoAreYou);
        offerChoices();
        return true;
    case 10:
        // The flag is read in step 1 only, so setting it here does not cut the present talk short;
        // the menu below carries on, and the change shows at the next conversation.
        setFlag(mollytalk::ToldHowMenDied);
        says("The men who were not killed went down to slay the dragon and never came back.");
        says("She boasted of their deaths.");
        reply(12, mollytalk::Goodbye);
        reply(11, "What did their families do?");
        reply(9, mollytalk::Enslaved);
        reply(13, mollytalk::WhoAreYou);
        offerChoices();
        return true;
    case 11:
        says("The families mourned, and many starved.");
        reply(12, mollytalk::Goodbye);
        reply(10, mollytalk::Killed);
        reply(9, mollytalk::Enslaved);
        reply(13, mollytalk::WhoAreYou);
        offerChoices();
        return true;
    case 12:
        says("Goodbye.");
        end();
        return true;
    default:
        return false;
    }
}
