/*
 * Speaks one short guard's remark and ends, with voiced lines in state 1 and unstaged lines in
 * state 2. It offers no choices and writes no flags; the CompassionCleansed flag alone decides
 * between the gruff and the friendly wording.
 */
#include "talk/dialogues/RoprickConversationProcess.h"

namespace ropricktalk {

constexpr int CompassionCleansed = 2;

} // namespace ropricktalk

RoprickConversationProcess::RoprickConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("RoprickConversationProcess");
    init({Npc});
}

bool RoprickConversationProcess::step(std::int32_t current)
{
    NPCRecord* roprick = getParticipant(0);
    // Read afresh on each step, so his tone follows the flag without any state kept here.
    const bool restored = getFlag(ropricktalk::CompassionCleansed);
    switch (current) {
    case 1:
        if (!restored) {
            sayVoiced(roprick, "Move along, unless you have someone to report.");
            sayVoiced(roprick, "There are many sick and poor still to be taken to Millbrook.");
            sayVoiced(roprick, "Move along.");
        } else {
            sayVoiced(roprick, "Things are nicer around here now, and my job is easier.");
            sayVoiced(roprick, "Good day to you.");
        }
        end();
        return true;
    case 2:
        if (!restored) {
            sayLineUnstaged(roprick, "Move along, you!");
            sayLineUnstaged(roprick, "Or you will be on the next cart to Millbrook.");
        } else {
            sayLineUnstaged(roprick, "Good day.");
        }
        end();
        return true;
    // Other states return false with nothing said and without ending the talk.
    default:
        return false;
    }
}
