/*
 * Chooses one line for the peasant and says it. States 1 and 2 say nothing themselves: they
 * forward to 5 and 4, where a random draw picks the remark. Weather and time of day change the
 * wording of one line in each of those two groups.
 */
#include "talk/dialogues/GenericPeasantMaleConversationProcess.h"

#include "core/Random.h"

GenericPeasantMaleConversationProcess::GenericPeasantMaleConversationProcess(Item* item, Item* other,
                                                                             std::int32_t a, std::int32_t b)
    : GenericConversationProcess("GenericPeasantMaleConversationProcess", Npc, item, other, a, b)
{
}

bool GenericPeasantMaleConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        then(5);
        return true;
    case 2:
        then(4);
        return true;
    case 5:
        // The default label is the fourth remark, not an error path: a draw other than 0, 1 or 2
        // lands there, so the peasant has an answer to whatever number comes back.
        switch (randomBelow(4)) {
        case 0:
            sayRemark(isClear() ? "Fine weather we are having, is it not?"
                                : "Good day, though this rain will not let up.",
                      false);
            break;
        case 1:
            sayRemark("Rain or shine, that ox-cart still needs washing.", false);
            break;
        case 2:
            sayRemark("I cannot talk now, I have work to do.", false);
            break;
        default:
            sayRemark("Do not bother me.", false);
        }
        return true;
    case 4:
        switch (randomBelow(3)) {
        case 0:
            sayRemark("Hello.", true);
            break;
        case 1:
            sayRemark(isEvening() ? "Good evening." : "Good day.", true);
            break;
        default:
            sayRemark("Hail, traveller.", true);
        }
        return true;
    case 100:
        sayRemark("Justice has been served today.", true);
        return true;
    // A state without a case ends the talk here, so step returns true on every path.
    default:
        end();
        return true;
    }
}
