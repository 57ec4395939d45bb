/*
 * Plays one of two scenes through to its end, with no replies to pick. Step 2 reads the flag and
 * jumps to 4 or 5; each of these speaks its lines through the ghost helper and closes the talk.
 */
#include "talk/dialogues/CaptainBillConversationProcess.h"

namespace {

constexpr int CompassionCleansed = 2;

} // namespace

CaptainBillConversationProcess::CaptainBillConversationProcess(Item* item, Item* other, std::int32_t a,
                                                               std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("CaptainBillConversationProcess");
    init({Npc, Davey, Simon});
}

bool CaptainBillConversationProcess::step(std::int32_t current)
{
    // The indices follow the order of the list given to init: 0 for Npc, 1 for Davey, 2 for Simon.
    // Reordering that list would swap the speakers.
    NPCRecord* bill = getParticipant(0);
    NPCRecord* davey = getParticipant(1);
    NPCRecord* simon = getParticipant(2);
    // The ghosts speak in passing, without a voice of their own.
    auto ghost = [this](NPCRecord* speaker, const char* text) {
        sayUnstaged(makeLine(speaker, text, -1, 0), -1, 0, 0, 100);
    };
    switch (current) {
    case 2:
        // With the flag set the leave-taking at 5 runs, otherwise the sinking at 4.
        then(getFlag(CompassionCleansed) ? 5 : 4);
        return true;
    case 4:
        ghost(bill, "Steady as she goes, lads. A quiet night.");
        ghost(davey, "Rock! Rock ahead!");
        ghost(simon, "Water's coming in below!");
        ghost(simon, "All hands! She's going under!");
        ghost(davey, "Pass me the bottle. One last drink.");
        ghost(davey, "Here's to the land, and to our watery grave!");
        ghost(simon, "I'm drowned! Don't forget us!");
        ghost(bill, "My ship... my life...");
        ghost(simon, "Doomed to wander, all of us.");
        end();
        return true;
    case 5:
        ghost(bill, "Go, my men, to a more tranquil realm.");
        ghost(davey, "May our souls sleep in peace.");
        ghost(simon, "To sleep without dreams at last.");
        ghost(bill, "Farewell, world.");
        end();
        return true;
    default:
        return false;
    }
}
