/*
 * Gives short remarks without any menu, so each step it handles speaks and ends at once. Step 1
 * chooses between an apology and a rebuff by flag 49; step 2 is a single unstaged grunt. The talk
 * reads that flag but sets none.
 */
#include "talk/dialogues/KyraConversationProcess.h"

namespace kyratalk {

constexpr int HonestyCleansed = 49;

} // namespace kyratalk

KyraConversationProcess::KyraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("KyraConversationProcess");
    init({Npc});
}

bool KyraConversationProcess::step(std::int32_t current)
{
    NPCRecord* kyra = getParticipant(0);
    switch (current) {
    case 1:
        if (getFlag(kyratalk::HonestyCleansed)) {
            sayVoiced(kyra, "Forgive me for being so rude to you before.");
            sayVoiced(kyra, "It was those moons, I tell you.");
        } else {
            sayVoiced(kyra, "Leave us be, stranger.");
            sayVoiced(kyra, "This is a golden age for Vezereve.");
        }
        end();
        return true;
    case 2:
        sayLineUnstaged(kyra, "Hmph?");
        end();
        return true;
    // False tells the caller that the step number is not one of those above.
    default:
        return false;
    }
}
