/*
 * Runs Marna's talk as numbered steps: each says her lines, then ends the conversation, jumps on
 * with then, or offers answers whose first argument is the step to run next. The flag read in step
 * 1 divides a short plea for help from the full talk, where her two topics, steps 6 and 7, lead to
 * each other until the player picks step 5.
 */
#include "talk/dialogues/MarnaConversationProcess.h"

namespace marnatalk {

constexpr int HonestyCleansed = 49;
constexpr int KarmaJournal = 668;
constexpr const char* AskAffliction = "What is affecting the people of Vezereve?";
constexpr const char* AskLearning = "What have you been learning?";
constexpr const char* Goodbye = "Goodbye, Marna.";

} // namespace marnatalk

MarnaConversationProcess::MarnaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("MarnaConversationProcess");
    init({Npc});
}

bool MarnaConversationProcess::step(std::int32_t current)
{
    NPCRecord* marna = getParticipant(0);
    switch (current) {
    case 1:
        // With the flag unset the talk moves on to step 4 and returns here, so the two lines below
        // and the end are kept for the later state.
        if (!getFlag(marnatalk::HonestyCleansed)) {
            then(4);
            return true;
        }
        sayVoiced(marna, "The columns have thrown all of Esterwold into chaos.");
        sayVoiced(marna, "The people need you now more than ever.");
        end();
        return true;
    case 2:
        sayLineUnstaged(marna, "Have you heard the news?");
        end();
        return true;
    case 4:
        sayVoiced(marna, "I know who you are. My magic told me you would come.");
        sayVoiced(marna, "I study magic and nature, and I have learned some curious things.");
        addChoice(6, nullptr, marnatalk::AskAffliction);
        addChoice(7, nullptr, marnatalk::AskLearning);
        addChoice(5, nullptr, marnatalk::Goodbye);
        offerChoices();
        return true;
    case 5:
        sayVoiced(marna, "Farewell, and take care.");
        end();
        return true;
    case 6:
        sayVoiced(marna, "I do not know yet. I will look into it once my work on karma is done.");
        // The question just answered is left out of the menu: step 6 offers 7 and 5, while step 7
        // offers 6 and 5.
        addChoice(7, nullptr, marnatalk::AskLearning);
        addChoice(5, nullptr, marnatalk::Goodbye);
        offerChoices();
        return true;
    case 7:
        sayVoiced(marna, "There is good karma and bad karma, and each has a power of its own.");
        sayVoiced(marna, "The path a person chooses decides which of them feeds him.");
        sayVoiced(marna, "Karma sets how much power he has for magic.");
        sayVoiced(marna, "The good gain karma by good deeds and lose it by bad ones.");
        sayVoiced(marna, "For the wicked it is the other way round.");
        // The player can come back here by way of step 6, so the KarmaJournal number is passed
        // along to keep the same entry from being written twice.
        addJournalEntryOnce(marnatalk::KarmaJournal,
                            makeUiLine("Marna of Vezereve told me of karma: good deeds feed the power of those who "
                                       "walk a good path, and bad deeds drain it."),
                            false);
        addChoice(6, nullptr, marnatalk::AskAffliction);
        addChoice(5, nullptr, marnatalk::Goodbye);
        offerChoices();
        return true;
    default:
        return false;
    }
}
