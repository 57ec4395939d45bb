/*
 * Answers each entry state with a single remark and ends, since sayRemark closes the talk itself;
 * no state leads to another and no flag is changed. Weather, time of day and flag 2 only pick
 * between wordings after the random draw has chosen the remark.
 */
#include "talk/dialogues/GenericPeasantFemaleConversationProcess.h"

#include "core/Random.h"

GenericPeasantFemaleConversationProcess::GenericPeasantFemaleConversationProcess(Item* item, Item* other,
                                                                                 std::int32_t a, std::int32_t b)
    : GenericConversationProcess("GenericPeasantFemaleConversationProcess", Npc, item, other, a, b)
{
}

bool GenericPeasantFemaleConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        switch (randomBelow(3)) {
        case 0:
            // Weather value 0 counts as clear and gives the lovely day; any other value gives the
            // complaint.
            sayRemark(isClear() ? "What a lovely day it is." : "Hello. Dreadful weather, is it not?", false);
            break;
        case 1:
            sayRemark("I am far too busy to chat.", false);
            break;
        default:
            sayRemark(knowsAvatar() ? "Hello, Avatar!" : "I do not talk to strange men.", false);
        }
        return true;
    case 2:
        // Draws 0 and 2 follow the clock, turning from day to evening at 1700, while 1 and 3 are
        // fixed.
        switch (randomBelow(4)) {
        case 0:
            sayRemark(isEvening() ? "Good evening." : "Good day.", true);
            break;
        case 1:
            sayRemark("Hello, sir.", true);
            break;
        case 2:
            sayRemark(isEvening() ? "A good evening to you." : "A good day to you.", true);
            break;
        default:
            sayRemark("Safe travels.", true);
        }
        return true;
    // Spoken without a draw, so this entry gives the same line each time.
    case 100:
        sayRemark("That woman was dangerous, mark my words.", true);
        return true;
    case 101:
        sayRemark("The courts have rid the city of that trash.", true);
        return true;
    default:
        end();
        return true;
    }
}
