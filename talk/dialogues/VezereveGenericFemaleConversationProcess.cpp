/*
 * Picks the townswoman's line out of four: flag 49 chooses the pair and a random draw chooses
 * within it.
 */
#include "talk/dialogues/VezereveGenericFemaleConversationProcess.h"

#include "core/Random.h"

namespace vezerevegenericfemaletalk {

constexpr int HonestyCleansed = 49;

} // namespace vezerevegenericfemaletalk

const char* VezereveGenericFemaleConversationProcess::remark()
{
    // Drawn before the flag is read; a 1 selects the first line of whichever pair applies.
    const bool first = randomBelow(2) == 1;
    if (getFlag(vezerevegenericfemaletalk::HonestyCleansed))
        return first ? "Honesty has come back to Vezereve at last."
                     : "I am sorry I blamed everyone else for our troubles.";
    return first ? "Our ruler is a cruel tyrant." : "The ruler is dead, and we are free at last!";
}
