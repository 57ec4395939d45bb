/*
 * Holds a wife's talk in three versions, picked by entry 1 from the state of the chalice and the
 * portal: an anxious one that branches, a short look at a chalice, and a reproach after her
 * husband's death. The anxious version winds through several replies, but each offer of help comes
 * to the same bitter end in entry 19. Entry 22 is separate, a single unstaged line that depends on
 * where she stands.
 */
#include "talk/regions/LindoniaConversationProcess.h"

namespace lindoniatalk {

constexpr int ChaliceRetrieved = 121;
constexpr int PortalClosed = 290;
constexpr int HusbandGuard = 534;

constexpr const char* Goodbye = "Goodbye.";
constexpr const char* HowHelp = "How can I help?";
constexpr const char* TooBusy = "I am too busy to help.";
constexpr const char* Brooding = "My husband Lucero broods day and night since the chalice vanished. I fear for him.";
constexpr const char* HusbandEntry = "Lindonia fears for her husband Lucero, who broods since the chalice vanished.";

} // namespace lindoniatalk

LindoniaConversationProcess::LindoniaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("LindoniaConversationProcess");
    init({Npc});
}

// Shared ending of entries 9, 11 and 12. It already calls offerChoices(), so any further reply has
// to be added before it.
void LindoniaConversationProcess::helpChoices()
{
    reply(8, lindoniatalk::Goodbye);
    reply(13, lindoniatalk::HowHelp);
    reply(14, lindoniatalk::TooBusy);
    offerChoices();
}

bool LindoniaConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The later event is tested first: with both PortalClosed and ChaliceRetrieved set, the
        // reproach in 16 wins over the chalice scene in 15.
        if (getFlag(lindoniatalk::PortalClosed))
            then(16);
        else
            then(getFlag(lindoniatalk::ChaliceRetrieved) ? 15 : 7);
        return true;
    case 7:
        says("What dost thou want?");
        reply(8, lindoniatalk::Goodbye);
        reply(9, "Thou dost seem downcast.");
        reply(10, "What is thy name?");
        offerChoices();
        return true;
    case 8:
        says("Goodbye.");
        end();
        return true;
    case 9:
        says(lindoniatalk::Brooding);
        // Entry 12 passes the same guard and text, so hearing of the husband by both paths leaves
        // one journal note.
        journalOnce(lindoniatalk::HusbandGuard, lindoniatalk::HusbandEntry);
        helpChoices();
        return true;
    case 10:
        says("I am Lindonia. And who art thou?");
        reply(8, lindoniatalk::Goodbye);
        reply(9, "Thou dost seem downcast.");
        reply(11, "A friend.");
        reply(12, "I am the Avatar.");
        offerChoices();
        return true;
    case 11:
        says("I have no friends.");
        // A shorter form of the Brooding line; this answer writes nothing to the journal.
        says("My husband has done nothing but brood since the chalice vanished.");
        helpChoices();
        return true;
    case 12:
        says("The Avatar? Here, in Ravuvor?");
        says(lindoniatalk::Brooding);
        journalOnce(lindoniatalk::HusbandGuard, lindoniatalk::HusbandEntry);
        helpChoices();
        return true;
    case 13:
        says("Why wouldst thou help us?");
        reply(8, lindoniatalk::Goodbye);
        reply(17, "I want nothing.");
        reply(18, "Helping is what I do.");
        offerChoices();
        return true;
    case 14:
        says("It does not matter.");
        says("Goodbye.");
        end();
        return true;
    case 15:
        says("Is that the chalice? Let me see it.");
        says("No... this is not the real one.");
        end();
        return true;
    case 16:
        // The two answers differ in cost: owning up in entry 20 is free, while denying it in entry
        // 21 takes one point of maximum mana.
        says("Thou didst talk my husband into the fight that killed him!");
        reply(20, "I did. Let me explain.");
        reply(21, "That is not true.");
        offerChoices();
        return true;
    case 17:
        says("Thou must want something.");
        // Both motives, 17 and 18, meet in entry 19, so the choice changes only her first retort.
        then(19);
        return true;
    case 18:
        says("I doubt it.");
        then(19);
        return true;
    case 19:
        says("Nobody helps without wanting something.");
        says("I told him that losing the chalice did not mean losing his honor.");
        says("Leave me alone.");
        end();
        return true;
    case 20:
        says("Thank thee for the truth. My husband died a hero.");
        end();
        return true;
    case 21:
        says("Coward! Thou dost dishonour my husband.");
        adjustMaxMana(avatarRecord(), -1);
        end();
        return true;
    case 22:
        // The place is checked when the line is spoken: inside GraveArea she takes her leave of
        // him, anywhere else she calls his name.
        if (isNpcInArea(getParticipant(0), GraveArea))
            sayLineUnstaged(getParticipant(0), "Farewell, my love.");
        else
            sayLineUnstaged(getParticipant(0), "Lucero!");
        end();
        return true;
    default:
        return false;
    }
}
