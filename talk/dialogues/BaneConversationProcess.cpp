/*
 * Leads a prisoner's plea from the first cry to his release, with two flags marking the stages.
 * Step 101 opens the plea while neither KeyQuest nor Freed is set; step 1 takes over once the
 * search has been promised. The promise in 12 ends the talk, and a later one goes through 13 to
 * either 10 or the release in 11 and 103.
 */
#include "talk/dialogues/BaneConversationProcess.h"

namespace {

// Serves twice: step 7 passes this number to journalOnce, and steps 15 and 4 read it as a flag.
constexpr int ToldOfSlaves = 230;
constexpr int KeyQuest = 288;
constexpr int Freed = 417;
constexpr int JournalKey = 602;

constexpr const char* SaidNo = "I said no.";
constexpr const char* WhyImprisoned = "Why art thou imprisoned?";
constexpr const char* WillLook = "I will look for the key.";

} // namespace

BaneConversationProcess::BaneConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("BaneConversationProcess");
    init({Npc});
}

bool BaneConversationProcess::step(std::int32_t current)
{
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // Before the promise neither condition holds, and this step ends without a word; the plea
        // itself starts from 101.
        if (getFlag(KeyQuest) && !getFlag(Freed)) {
            then(13);
            return true;
        }
        if (getFlag(Freed))
            says("I will make my way to the surface alone.");
        end();
        return true;
    case 100:
        saysUnstaged(Npc, "Help! The rats!", true);
        end();
        return true;
    case 101:
        if (!getFlag(KeyQuest) && !getFlag(Freed))
            then(14);
        else
            end();
        return true;
    case 14:
        says("They left me here to die.");
        reply(15, "Sorry, I have no time.");
        reply(5, "What didst thou do to deserve this?");
        offerChoices();
        return true;
    case 15:
    case 4:
        says("Please stay. The key is somewhere in this room.");
        reply(9, SaidNo);
        // Coming from step 14 the question is offered regardless of the flag, which may stem from
        // an earlier talk. Coming back through 4 it is dropped once the flag is set.
        if (current == 15 || !getFlag(ToldOfSlaves))
            reply(7, WhyImprisoned);
        reply(12, WillLook);
        offerChoices();
        return true;
    case 5:
        says("I grew too old to serve the dragon, and a Scaleguard chained me here.");
        says("The key lies out of my reach.");
        reply(4, "I have to go.");
        reply(7, "How didst thou serve the dragon?");
        reply(8, "The key is in here?");
        offerChoices();
        return true;
    case 7:
        says("The Scaleguard enslave people to mine gems for the dragon, who gives them her young to train.");
        says("I was left to die when I grew too weak to dig.");
        journalOnce(ToldOfSlaves, "The Scaleguard enslave miners for the dragon's gems and train her young.");
        reply(4, "I have to go.");
        reply(8, "The key is in here?");
        offerChoices();
        return true;
    case 8:
        says("Dartane dropped the key here and laughed.");
        says("I want to spend my last days as a free man.");
        journalOnce(JournalKey, "The key to Bane's chains lies somewhere in his cell.");
        reply(4, "I have to go.");
        reply(12, WillLook);
        offerChoices();
        return true;
    case 9:
        says("Thou art as cruel as my jailers.");
        // A refusal sets no flag, so step 101 can open the plea again and a second refusal costs
        // another point. One refusal followed by the release asks for -1 and later +1.
        adjustMaxMana(avatar, -1);
        end();
        return true;
    case 12:
        says("Thank thee!");
        setFlag(KeyQuest);
        end();
        return true;
    case 13:
        says("Hast thou found the key?");
        if (hasItem(avatar, Key, 0)) {
            avatarSays("Yes. I will free thee.");
            then(11);
        } else {
            avatarSays("Not yet.");
            then(10);
        }
        return true;
    case 10:
        says("Keep looking, please.");
        end();
        return true;
    case 11:
        triggerItem(getParticipant(0), 1);
        // The release is triggered first and recorded in the next step. Until Freed is set, step 1
        // still treats the search as open and leads back to 13.
        then(103);
        return true;
    case 103:
        setFlag(Freed);
        says("Thank thee! I will stir the others against the Scaleguard.");
        says("Beware of them.");
        // Any key frees him; only the key of his chains is taken.
        takeItem(avatar, Key, KeyTag);
        adjustMaxMana(avatar, 1);
        end();
        return true;
    default:
        return false;
    }
}
