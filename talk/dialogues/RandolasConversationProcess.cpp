/*
 * Runs the talk with a demon as a chain of numbered states that ends in a bargain or a fight.
 * Entry 100 picks the opening by the flag TurnedOnAvatar; questions then lead through choices to
 * the bargain in state 13, where the player accepts (14) or declines (15). Accepting runs the
 * demon's triggers 1 and 2 around a last line, while declining runs trigger 1 and joins the fight.
 * The fight state sets the flag, so a later entry 100 goes straight back to it.
 */
#include "talk/dialogues/RandolasConversationProcess.h"

namespace {

constexpr int TurnedOnAvatar = 740;
constexpr int TydusJournal = 673;
constexpr int HeartstoneJournal = 674;

// These two share the switch with the plain numbers, so no other state may use 13 or 10.
constexpr std::int32_t WhoAreYou = 13;
constexpr std::int32_t Fight = 10;
constexpr const char* AskWho = "Who are you, creature?";
constexpr const char* Enough = "I have had enough of this. Guard yourself!";

} // namespace

RandolasConversationProcess::RandolasConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("RandolasConversationProcess");
    init({Npc});
}

bool RandolasConversationProcess::step(std::int32_t current)
{
    NPCRecord* demon = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 100:
        then(getFlag(TurnedOnAvatar) ? 5 : 6);
        return true;
    case 6:
        sayVoiced(demon, "Tell me, how does it feel to play the fool?");
        addChoice(WhoAreYou, nullptr, AskWho);
        addChoice(11, nullptr, "What do you mean, foul demon?");
        offerChoices();
        return true;
    case 11:
        sayVoiced(demon, "You are on a fool's errand.");
        sayVoiced(demon, "There is no staff of wisdom. Tydus sent you here to be killed.");
        sayVoiced(demon, "Tydus rules Vezereve, whatever they tell you.");
        sayVoiced(demon, "He already set Duncan on you, did he not?");
        sayVoiced(demon, "Perhaps you and I can make a deal.");
        // The journal number guards the note, so hearing this again adds no second one.
        addJournalEntryOnce(TydusJournal,
                            makeUiLine("The demon Randolas says there is no staff of wisdom: Tydus sent me to "
                                       "the Rozavud to be killed."),
                            false);
        addChoice(WhoAreYou, nullptr, AskWho);
        addChoice(12, nullptr, "Why would you offer to help?");
        addChoice(Fight, nullptr, Enough);
        offerChoices();
        return true;
    case 12:
        sayVoiced(demon, "Help? No. A bargain.");
        sayVoiced(demon, "There is no kindness in my heart.");
        sayVoiced(demon, "Only a wish to be free.");
        addChoice(WhoAreYou, nullptr, AskWho);
        addChoice(Fight, nullptr, Enough);
        offerChoices();
        return true;
    case WhoAreYou:
        sayVoiced(demon, "I am the guardian of the stone.");
        sayVoiced(avatar, "What stone?");
        sayVoiced(demon, "The heartstone, the root of Tydus's power.");
        sayVoiced(demon, "Tydus bound me here to guard it.");
        sayVoiced(demon, "I want my freedom.");
        sayVoiced(demon, "Enter my lair unarmed.");
        sayVoiced(demon, "Take the stone, and I am free.");
        addJournalEntryOnce(HeartstoneJournal,
                            makeUiLine("Randolas guards the heartstone, the root of Tydus's power. If I enter his "
                                       "lair unarmed and take the stone, he is free."),
                            false);
        addChoice(14, nullptr, "I will grant you my trust.");
        addChoice(15, nullptr, "I am not such easy prey.");
        offerChoices();
        return true;
    // The bargain runs 14, 7, 9, 8: trigger 1, the demon's line, then trigger 2. It leaves
    // TurnedOnAvatar unset, so a later entry 100 opens with state 6 again.
    case 14:
        then(7);
        return true;
    case 7:
        triggerItem(demon, 1);
        then(9);
        return true;
    case 9:
        sayVoiced(demon, "You are lucky. Few trust a demon and live.");
        then(8);
        return true;
    case 8:
        triggerItem(demon, 2);
        end();
        return true;
    case 15:
        sayVoiced(demon, "A little faith was all I asked.");
        sayVoiced(demon, "Now go to the hereafter!");
        then(4);
        return true;
    // The same trigger as in the bargain, but followed by the fight instead of the demon's parting
    // line.
    case 4:
        triggerItem(demon, 1);
        then(5);
        return true;
    // 5 comes from the opening once the flag is set, or after state 4; 10 is the player's own
    // challenge.
    case 5:
    case Fight:
        setFlag(TurnedOnAvatar);
        setEnemy(demon, avatar);
        end();
        return true;
    default:
        return false;
    }
}
