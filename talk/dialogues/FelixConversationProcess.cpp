/*
 * Has two freed captives speak one line each, in a fixed order, when KnowsOfKiranStone is set.
 */
#include "talk/dialogues/FelixConversationProcess.h"

#include "talk/dialogues/CaptivesThanks.h"

namespace felixtalk {

constexpr int KnowsOfKiranStone = 180;

} // namespace felixtalk

FelixConversationProcess::FelixConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("FelixConversationProcess");
    // The order counts: step takes Felix as participant 0 and Castro as 1.
    init({Npc, Castro});
}

bool FelixConversationProcess::step(std::int32_t current)
{
    if (current != 1)
        return false;
    // Without the flag nobody speaks, yet the entry counts as handled and the talk ends.
    if (getFlag(felixtalk::KnowsOfKiranStone)) {
        sayVoiced(getParticipant(0), captives::FelixThanks);
        sayVoiced(getParticipant(1), captives::CastroLuck);
    }
    end();
    return true;
}
