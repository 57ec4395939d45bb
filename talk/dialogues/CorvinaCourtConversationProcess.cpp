/*
 * Runs two separate exchanges, neither of which leads into the other. Step 2 is a plea tied to one
 * area; step 100 speaks the mockery, files a journal entry and passes to step 4, which fires the
 * trigger and ends.
 */
#include "talk/dialogues/CorvinaCourtConversationProcess.h"

namespace {

constexpr int CellArea = 47;
constexpr int UnmaskedGuard = 656;

} // namespace

CorvinaCourtConversationProcess::CorvinaCourtConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                 std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("CorvinaCourtConversationProcess");
    init({Npc});
}

bool CorvinaCourtConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 2:
        // Outside area 47 the plea is skipped, but the step still ends the conversation and counts
        // as handled.
        if (isNpcInArea(getParticipant(0), CellArea))
            sayLine(getParticipant(0), "Please, get me out of this place!");
        end();
        return true;
    case 100:
        sayLine(getParticipant(0), "Fool! Thou fell for the oldest ruse there is.");
        addJournalEntryOnce(UnmaskedGuard,
                            makeUiLine("The Zuriv I found was a creature that had taken her shape and voice. "
                                       "This place is dangerous."),
                            false);
        then(4);
        return true;
    case 4:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    default:
        // A number without a case, 1 included, is reported as unhandled.
        return false;
    }
}
