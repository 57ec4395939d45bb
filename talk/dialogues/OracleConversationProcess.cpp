/*
 * Answers several separate entries into one speaker's talk: step 100 gives a clue or the news that
 * follows it, while 101, 6, 7 and 8 lead to questions about a book. The book depends on one
 * question of blame: owning it leads through 14 to the trigger in 15, denying it leads to the
 * refusal in 13. Flags remember that the question was put and whether it is open again, so a later
 * visit can be turned away without asking.
 */
#include "talk/dialogues/OracleConversationProcess.h"

namespace {

constexpr int HonestyCleansed = 49;
constexpr int AskedAboutWisdom = 279;
// This class reads the flag but does not set it; while it is set, an earlier asking no longer
// closes the book talk or the menu.
constexpr int QuestionsReopened = 487;
// Each journal entry has its own number, so that writing one does not keep another from being
// written.
constexpr int ClueJournal = 669;
constexpr int SeaJournal = 670;
constexpr int RefusalJournal = 671;
constexpr int BookJournal = 672;

// These are step numbers used both as choice targets and as case labels. They share one range with
// the bare numbers in step(), so a new step must not reuse 9, 10 or 11.
constexpr std::int32_t BookOfTruth = 11;
constexpr std::int32_t Usurper = 10;
constexpr std::int32_t Happiness = 9;
constexpr std::int32_t Farewell = 12;
constexpr const char* AskBook = "The Book of Truth.";
constexpr const char* AskUsurper = "Will I defeat the Usurper?";
constexpr const char* AskHappiness = "The secret of happiness.";
constexpr const char* ThanksFarewell = "Thank you. Farewell.";

} // namespace

OracleConversationProcess::OracleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("OracleConversationProcess");
    init({Npc});
}

bool OracleConversationProcess::step(std::int32_t current)
{
    NPCRecord* oracle = getParticipant(0);
    // The question is worded differently in steps 11 and 6, but both must offer the same two
    // answers, so they share this. It ends by offering the choices, and the calling step only has
    // to return.
    const auto answerOptions = [this] {
        addChoice(14, nullptr, "Yes, sadly, I am.");
        addChoice(13, nullptr, "No. The Usurper is to blame.");
        offerChoices();
    };
    switch (current) {
    case 100:
        // The clue is given until honesty is cleansed; after that the same entry points the avatar
        // across the sea instead.
        then(getFlag(HonestyCleansed) ? 5 : 4);
        return true;
    case 4:
        sayVoiced(oracle, "At last, Avatar. You have come to cleanse this city.");
        sayVoiced(oracle, "Seek the mantra of honesty where the three brightest stars of the night sky meet.");
        addJournalEntryOnce(ClueJournal,
                            makeUiLine("The Oracle told me the mantra of honesty is written where the three "
                                       "brightest stars of the night sky meet."),
                            false);
        end();
        return true;
    case 5:
        sayVoiced(oracle, "Your work here is done for now. You are needed across the sea.");
        sayVoiced(oracle, "The moons feel the pull of the Usurper's spell.");
        addJournalEntryOnce(SeaJournal,
                            makeUiLine("The Oracle says I am needed across the sea: the moons feel the pull of "
                                       "the Usurper's spell."),
                            false);
        end();
        return true;
    case 101:
        // Refuses at once only if the question was asked and has not been reopened. Asked and
        // reopened, or never asked, leads to the question in step 11.
        if (getFlag(AskedAboutWisdom) && !getFlag(QuestionsReopened)) {
            then(13);
        } else {
            sayVoiced(oracle, "You seek the Book of Truth.");
            then(BookOfTruth);
        }
        return true;
    case 7:
        // The exact opposite of the test in step 101: where 101 would refuse, this entry ends in
        // silence, and otherwise it opens the menu.
        if (getFlag(QuestionsReopened) || !getFlag(AskedAboutWisdom))
            then(8);
        else
            end();
        return true;
    case 8:
        sayVoiced(oracle, "What knowledge do you seek?");
        addChoice(BookOfTruth, nullptr, AskBook);
        addChoice(Usurper, nullptr, AskUsurper);
        addChoice(Happiness, nullptr, AskHappiness);
        offerChoices();
        return true;
    case Happiness:
        sayVoiced(oracle, "That answer lies in your own heart.");
        // The question just answered is left out and the other one kept, so the avatar can go back
        // and forth between 9 and 10 before asking for the book.
        addChoice(BookOfTruth, nullptr, AskBook);
        addChoice(Usurper, nullptr, AskUsurper);
        addChoice(Farewell, nullptr, ThanksFarewell);
        offerChoices();
        return true;
    case Usurper:
        sayVoiced(oracle, "Your future is made by what you do now.");
        addChoice(BookOfTruth, nullptr, AskBook);
        addChoice(Happiness, nullptr, AskHappiness);
        addChoice(Farewell, nullptr, ThanksFarewell);
        offerChoices();
        return true;
    case BookOfTruth:
        sayVoiced(oracle, "First answer me this: are you to blame for the ruin of this land?");
        // Set when the question is put, not when it is answered, so breaking off here already
        // counts as having asked.
        setFlag(AskedAboutWisdom);
        answerOptions();
        return true;
    case 6:
        sayVoiced(oracle, "You have returned. Have you gained the wisdom you lacked?");
        sayVoiced(oracle, "Are you to blame for the ruin of this land?");
        answerOptions();
        return true;
    case 13:
        sayVoiced(oracle, "You lack the wisdom to see it. The Book of Truth is not for you.");
        // Step 11 has set this already, but step 6 has not, and a denial given there must be
        // remembered too.
        setFlag(AskedAboutWisdom);
        addJournalEntryOnce(RefusalJournal,
                            makeUiLine("The Oracle refused me the Book of Truth: I lacked the wisdom to own my "
                                       "part in the ruin of the land."),
                            false);
        end();
        return true;
    case 14:
        sayVoiced(oracle, "You begin to see your true nature. You may take the book.");
        addJournalEntryOnce(BookJournal,
                            makeUiLine("The Oracle let me take the Book of Truth once I owned my part in the "
                                       "ruin of the land."),
                            false);
        then(15);
        return true;
    case 15:
        // The trigger has a step of its own, so it comes after the lines of step 14 and runs only
        // for an avatar who accepted the blame.
        triggerItem(oracle, 2);
        end();
        return true;
    default:
        return false;
    }
}
