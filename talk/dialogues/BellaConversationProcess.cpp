/*
 * Runs Bella's talk about the broken windmill valve as a set of numbered steps: step() plays the
 * lines of one step, then ends the talk, jumps on with then(), or offers choices whose numbers
 * name the next step. Two game flags steer it, one for the repaired water pipe and one that
 * changes what she says of the mayor. Asking about the valve also marks the quest as received and
 * adds a journal entry.
 */
#include "talk/dialogues/BellaConversationProcess.h"

namespace {

constexpr int CompassionCleansed = 2;
constexpr int PipeQuestReceived = 19;
constexpr int WaterPipeFixed = 112;
constexpr int ValveJournal = 681;

// FixValve and Mayor serve both as choice numbers and as case labels in step(), so a new value
// must not collide with the plain steps 1, 2, 4, 5, 8 and 9.
constexpr std::int32_t FixValve = 7;
constexpr std::int32_t Mayor = 6;
constexpr std::int32_t Goodbye = 10;
constexpr const char* AskFix = "Can the valve not be fixed?";
constexpr const char* AskMayor = "Have you spoken to the mayor about this?";
constexpr const char* SayGoodbye = "I must be going. Goodbye.";

} // namespace

BellaConversationProcess::BellaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("BellaConversationProcess");
    init({Npc});
}

bool BellaConversationProcess::step(std::int32_t current)
{
    NPCRecord* bella = getParticipant(0);
    switch (current) {
    case 1:
        then(getFlag(WaterPipeFixed) ? 4 : 5);
        return true;
    // No other step leads to 2, so it is a separate way in. With flag 112 set she says nothing and
    // the talk ends at once.
    case 2:
        if (!getFlag(WaterPipeFixed))
            sayLineUnstaged(bella, "Look at the state of this place! Not a clean drop of water to be had.");
        end();
        return true;
    case 4:
        sayVoiced(bella, "Thank you for mending the valve! The water runs fresh and plenty again.");
        end();
        return true;
    case 5:
        sayVoiced(bella, "The windmill gives us no fresh water any more. Its valve is broken.");
        addChoice(FixValve, nullptr, AskFix);
        addChoice(Mayor, nullptr, AskMayor);
        addChoice(Goodbye, nullptr, SayGoodbye);
        offerChoices();
        return true;
    case FixValve:
        // The flag is set again on each visit, while the journal entry is guarded against repeats,
        // because the player can come back here through steps 6 and 8.
        setFlag(PipeQuestReceived);
        sayVoiced(bella, "The cart driver was to bring us a new valve, but he never came.");
        sayVoiced(bella, "The troll at the bridge keeps us from fetching one from the capital, and we grow sicker "
                         "every day.");
        addJournalEntryOnce(ValveJournal,
                            makeUiLine("Millbrook has no fresh water: the windmill's valve is broken, no new "
                                       "valve ever arrived, and a troll guards the bridge toward the capital."),
                            false);
        addChoice(Mayor, nullptr, AskMayor);
        addChoice(Goodbye, nullptr, SayGoodbye);
        offerChoices();
        return true;
    case Mayor:
        then(getFlag(CompassionCleansed) ? 9 : 8);
        return true;
    case 8:
        sayVoiced(bella, "The mayor? He does not care about us. Just look at this swamp!");
        addChoice(FixValve, nullptr, AskFix);
        addChoice(Goodbye, nullptr, SayGoodbye);
        offerChoices();
        return true;
    case 9:
        sayVoiced(bella, "The mayor has had too much on his mind for such small matters.");
        sayVoiced(bella, "Now I must get back to my work.");
        end();
        return true;
    default:
        return false;
    }
}
