/*
 * Answers entry 1 with a short remark chosen by whether CompassionCleansed is set, then ends
 * without offering choices; other entries are refused.
 */
#include "talk/dialogues/ElvaConversationProcess.h"

namespace elvatalk {

constexpr int CompassionCleansed = 2;

} // namespace elvatalk

ElvaConversationProcess::ElvaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("ElvaConversationProcess");
    init({Npc});
}

bool ElvaConversationProcess::step(std::int32_t current)
{
    if (current != 1)
        return false;
    NPCRecord* elva = getParticipant(0);
    if (getFlag(elvatalk::CompassionCleansed)) {
        sayVoiced(elva, "Thank you, Avatar. Things are much better now.");
    } else {
        sayVoiced(elva, "Forgive us. My husband is in a state.");
        // The weather is looked at only on the unhappy branch; her thanks are the same under any
        // sky.
        if (getWeatherAtSpeaker() != 0)
            sayVoiced(elva, "And this weather doesn't help.");
    }
    end();
    return true;
}
