/*
 * Holds the captives' release talk and several short scenes as numbered steps. The main path is 1,
 * 102, 18, 4, 7, 14, 15, and a goodbye at any of its menus goes 8, 9, 17, where Castro is
 * triggered and the talk ends. Flag 180 marks the account as told, 769 guards the reward, and 215
 * records that Felix was triggered at step 14. Steps 11, 13, 100, 101 and 103 are openings of
 * their own: no other step leads to them.
 */
#include "talk/dialogues/CastroConversationProcess.h"

#include "talk/dialogues/CaptivesThanks.h"

namespace {

constexpr int KnowsOfKiranStone = 180;
constexpr int FirstCastroConvo = 194;
constexpr int FelixActivated = 215;
constexpr int ReleaseRewarded = 769;
constexpr int KiranJournal = 559;

constexpr const char* AskKiranStone = "What is this Kiran Stone?";
constexpr const char* ThanksGoodbye = "Thanks for the information. Goodbye.";
constexpr const char* NothingFarewell = "You need do nothing for me. Farewell.";
constexpr const char* Luck = "Thank you again, friend. Good luck to you.";

} // namespace

CastroConversationProcess::CastroConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("CastroConversationProcess");
    init({Npc, Felix});
}

bool CastroConversationProcess::step(std::int32_t current)
{
    NPCRecord* castro = getParticipant(0);
    NPCRecord* felix = getParticipant(1);
    switch (current) {
    case 1:
        if (getFlag(KnowsOfKiranStone)) {
            sayVoiced(felix, captives::FelixThanks);
            sayVoiced(castro, captives::CastroLuck);
            end();
        } else {
            then(102);
        }
        return true;
    case 102:
        sayVoiced(castro, "Thank you for freeing us! How can we ever repay you?");
        // This step can run again if the avatar left without asking about the Stone, since 180 is
        // still clear then; flag 769 keeps the gain of 1 in maximum mana from being repeated.
        if (!getFlag(ReleaseRewarded)) {
            setFlag(ReleaseRewarded);
            adjustMaxMana(avatarRecord(), 1);
        }
        addChoice(18, nullptr, "Who are you?");
        addChoice(8, nullptr, NothingFarewell);
        offerChoices();
        return true;
    case 18:
        sayVoiced(castro, "I am Castro, and this is Felix. We are men of the capital.");
        sayVoiced(felix, "We lived there until the poor were shoved off to Millbrook.");
        sayVoiced(castro, "We hoped the Kiran Stone would buy us the right to stay.");
        addChoice(4, nullptr, AskKiranStone);
        addChoice(8, nullptr, NothingFarewell);
        offerChoices();
        return true;
    case 4:
        // Set as soon as the account starts, so a later talk opened at 1 gives only thanks, even
        // if the avatar leaves before step 7.
        setFlag(KnowsOfKiranStone);
        sayVoiced(castro, "Decades ago a magic artifact was hidden here in Scornhold.");
        sayVoiced(castro, "Its key, the Kiran Stone, lies here too, broken in four pieces.");
        sayVoiced(castro, "We don't care for riches any more. We're going home to eat.");
        // The entry already names the pillar and the wall of water, which are spoken of at step 7,
        // so leaving now still notes them. Step 15 can lead back here, hence the guard.
        addJournalEntryOnce(KiranJournal,
                            makeUiLine("Two men of the capital sought an artifact hidden in Scornhold. Its key, the "
                                       "Kiran Stone, lies there in four pieces: one on a great pillar, one behind a "
                                       "wall of water."),
                            false);
        addChoice(7, nullptr, "Where might I find the pieces?");
        addChoice(8, nullptr, ThanksGoodbye);
        offerChoices();
        return true;
    case 7:
        sayVoiced(castro, "One piece lies atop the greatest pillar in the pillar room.");
        sayVoiced(castro, "Our friends Thadious and Mourdin each knew where another lies.");
        sayVoiced(felix, "I know of a piece behind a wall of water.");
        sayVoiced(felix, "But our friends may have taken theirs already.");
        sayVoiced(felix, "Be quick.");
        then(14);
        return true;
    case 14:
        // Step 8 tests this flag: on the path 7, 14, 15, 8 the goodbye does not trigger Felix
        // again.
        setFlag(FelixActivated);
        triggerItem(felix, 2);
        then(15);
        return true;
    case 15:
        addChoice(4, nullptr, AskKiranStone);
        addChoice(8, nullptr, ThanksGoodbye);
        offerChoices();
        return true;
    case 8:
        // When the avatar says goodbye without asking where the pieces lie, 215 is clear and Felix
        // is triggered here, before Castro's turn at 17.
        if (!getFlag(FelixActivated))
            triggerItem(felix, 2);
        then(9);
        return true;
    case 9:
        sayLineUnstaged(castro, Luck);
        then(17);
        return true;
    case 17:
        triggerItem(castro, 1);
        end();
        return true;
    case 100: {
        setFlag(FirstCastroConvo);
        static const char* const banter[] = {
            "That madman in winged armour said he'd feed us to his master.",
            "Feed us? Nobody has fed us for a week.",
            "I'm so hungry I could eat the tavern's cooking.",
            "Nobody is that hungry.",
            "Remember Dara's stew?",
            "I'm trying to forget it.",
            "I'd eat it now, every bite.",
            "This is all your fault, you know.",
            "My fault? The Kiran Stone was your idea!",
            "You said it would make us rich.",
            "You said it would be easy.",
            "Well, it wasn't.",
            "No. It wasn't.",
        };
        // The speakers alternate strictly: of the 13 lines Castro has the first, third and so on
        // to the last, Felix the even ones. Adding or removing a single line swaps the speakers of
        // those after it.
        bool castroSpeaks = true;
        for (const char* line : banter) {
            sayLineUnstaged(castroSpeaks ? castro : felix, line);
            castroSpeaks = !castroSpeaks;
        }
        end();
        return true;
    }
    case 101:
        sayVoiced(felix, "Help! Somebody help us!");
        end();
        return true;
    case 103:
        // The same words as step 9, but without going on to 17, so Castro is not triggered.
        sayLineUnstaged(castro, Luck);
        end();
        return true;
    case 11:
        sayVoiced(castro, "All I want now is food.");
        end();
        return true;
    case 13:
        triggerItem(felix, 1);
        end();
        return true;
    default:
        return false;
    }
}
