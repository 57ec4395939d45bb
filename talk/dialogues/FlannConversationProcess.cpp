/*
 * Runs the talk as a state machine whose progress lives in flags: entry 1 reads them in quest
 * order and jumps to the matching scene, and a scene queues its lines, then names the next state,
 * offers choices that carry one, or ends. Flags 427, 428 and 429 are set here when the wine is
 * given, the son is first mentioned and his fate is told, while flag 59 is only read.
 */
#include "talk/dialogues/FlannConversationProcess.h"

namespace {

constexpr int SilverWyvernFreed = 59;
constexpr int WyneQuestDone = 427;
constexpr int GaveJordanQuest = 428;
constexpr int JordanQuestDone = 429;
constexpr int FamilyJournal = 565;
constexpr int AvatarGesture = 125;

constexpr const char* OfferWine = "Here, take this Wyvernwine.";
constexpr const char* CannotHelp = "I cannot help you now.";

} // namespace

FlannConversationProcess::FlannConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("FlannConversationProcess");
    // Flann is the sole participant listed, which makes her index 0 for getParticipant in step.
    init({Npc});
}

bool FlannConversationProcess::step(std::int32_t current)
{
    NPCRecord* flann = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // The tests run from the earliest stage to the latest, so the first one that matches picks
        // the scene: with 427 and 59 set but 428 clear, the talk goes to state 11.
        if (!getFlag(WyneQuestDone)) {
            then(10);
        } else if (!getFlag(SilverWyvernFreed)) {
            sayVoiced(flann, "Thank you again for what you did for my family.");
            end();
        } else if (!getFlag(GaveJordanQuest)) {
            then(11);
        } else if (getFlag(JordanQuestDone)) {
            sayVoiced(flann, "May you travel with the virtues, Avatar.");
            end();
        } else {
            then(hasItem(avatar, JordansJournal, 0) ? 8 : 12);
        }
        return true;
    case 2:
        if (!getFlag(WyneQuestDone))
            sayLineUnstaged(flann, "Oh, what will become of us?");
        end();
        return true;
    case 10:
        sayVoiced(flann, "Forgive my outburst.");
        sayVoiced(flann, "My son is gone, and my family is sick.");
        sayVoiced(flann, "We desperately need Wyvernwine.");
        // State 10 can be replayed on later talks until 427 is set, hence the once-only form of
        // the journal entry.
        addJournalEntryOnce(FamilyJournal,
                            makeUiLine("Flann of the capital needs Wyvernwine for her sick family."), false);
        // State 5 takes the wine without looking for it again, so the choices that lead there are
        // offered only after this test has passed.
        if (hasItem(avatar, Wyvernwine, 0)) {
            then(4);
        } else {
            sayVoiced(avatar, "I have none, but I will look for some.");
            sayVoiced(flann, "Thank you.");
            end();
        }
        return true;
    case 4:
        addChoice(9, nullptr, "What is your name, my lady?");
        addChoice(5, nullptr, OfferWine);
        addChoice(6, nullptr, CannotHelp);
        offerChoices();
        return true;
    case 9:
        sayVoiced(flann, "I am Flann.");
        addChoice(5, nullptr, OfferWine);
        addChoice(6, nullptr, CannotHelp);
        offerChoices();
        return true;
    case 5:
        addGesture(avatar, AvatarGesture, 0);
        sayVoiced(flann, "Bless you, Avatar!");
        removeItemQuantity(avatar, Wyvernwine, 1);
        // Only a stack Flann already carries grows.
        giveItemQuantity(flann, Wyvernwine, 1);
        // Ties the reward to 427 going from clear to set, so passing through this state again
        // would not raise maximum mana a second time.
        if (!getFlag(WyneQuestDone)) {
            setFlag(WyneQuestDone);
            adjustMaxMana(avatar, 1);
        }
        end();
        return true;
    case 6:
        sayVoiced(flann, "Then nothing is left for us but death.");
        end();
        return true;
    case 11:
        // Set before the player answers, so refusing with choice 14 also counts as having heard
        // the request: the next talk goes to state 8 or 12, and the plain journal entry below is
        // not added twice.
        setFlag(GaveJordanQuest);
        sayVoiced(flann, "Wyvernwine is plentiful again, thanks to you!");
        sayVoiced(flann, "My son Jordan went to Darevuz to become a knight.");
        sayVoiced(flann, "He has not written since.");
        sayVoiced(flann, "Could you bring me news of him?");
        addJournalEntry(makeUiLine("Flann is worried about her son Jordan, who went to Darevuz to become a knight."),
                        false);
        addChoice(13, nullptr, "Of course.");
        addChoice(14, nullptr, "I have no time to search for him.");
        offerChoices();
        return true;
    case 13:
        sayVoiced(flann, "Thank you for all you have done.");
        end();
        return true;
    case 14:
        if (getFlag(WyneQuestDone))
            sayVoiced(flann, "You have done so much already. Come back if you change your mind.");
        else
            sayVoiced(flann, "I understand. Come back if you change your mind.");
        end();
        return true;
    case 12:
        sayVoiced(flann, "Have you news of my son?");
        sayVoiced(avatar, "Not yet.");
        sayVoiced(flann, "I hope he is well.");
        end();
        return true;
    case 8:
        sayVoiced(flann, "What is it?");
        sayVoiced(avatar, "I found Jordan's journal in Darevuz.");
        sayVoiced(avatar, "Jordan is dead. His last words were written to you.");
        sayVoiced(flann, "Thank you for bringing it to me. Good fortune to you.");
        adjustMaxMana(avatar, 1);
        // The journal is not taken from the avatar here, so this flag is what keeps the next talk
        // from reaching state 8 and raising mana again.
        setFlag(JordanQuestDone);
        end();
        return true;
    default:
        return false;
    }
}
