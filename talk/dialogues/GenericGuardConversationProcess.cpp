/*
 * Chooses one remark by entry state, place, flags, time and chance, then ends through sayRemark.
 * Entry 1 either speaks about the ruler or hands over to state 4 for a brush-off; entry 2 greets
 * without staging. Remarks on the talk path are staged, those on approach are not.
 */
#include "talk/dialogues/GenericGuardConversationProcess.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

GenericGuardConversationProcess::GenericGuardConversationProcess(Item* item, Item* other,
                                                                 std::int32_t a, std::int32_t b)
    : GenericConversationProcess("GenericGuardConversationProcess", Npc, item, other, a, b)
{
}

bool GenericGuardConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1: {
        const Item* item = getNpcItem().get();
        // The null test must stay first, as the area check reads the item's type; a guard whose
        // item is gone is treated like one outside the area.
        if (!item || !isNpcInArea(getNpcRecord(item->type()), KeepArea)) {
            then(4);
            return true;
        }
        sayRemark(getFlag(MetRulerFlag) ? "Good luck on your quest, Avatar."
                                        : "Lord Harrowmere is waiting for you, Avatar. Hurry!",
                  false);
        return true;
    }
    case 2:
        switch (randomBelow(3)) {
        case 0:
            sayRemark(knowsAvatar() ? "Greetings, Avatar." : "Greetings, citizen.", true);
            break;
        case 1:
            sayRemark(knowsAvatar() ? "Hello, Avatar." : "Hello, sir.", true);
            break;
        default:
            // Only this third of the greetings depends on the hour: at 1700 with flag 2 set it
            // gives "Good evening, Avatar.", at 1659 "Good day, Avatar."
            if (isEvening())
                sayRemark(knowsAvatar() ? "Good evening, Avatar." : "Good evening, sir.", true);
            else
                sayRemark(knowsAvatar() ? "Good day, Avatar." : "Good day, sir.", true);
        }
        return true;
    case 4:
        switch (randomBelow(5)) {
        case 0:
            sayRemark("Move along.", false);
            break;
        case 1:
            sayRemark("Nothing to see here.", false);
            break;
        case 2:
            sayRemark("Keep moving.", false);
            break;
        case 3:
            // The one brush-off of the five that changes with flag 2.
            sayRemark(knowsAvatar() ? "Please move along, Avatar." : "Move along, citizen.", false);
            break;
        default:
            sayRemark("I am on duty. Be on your way.", false);
        }
        return true;
    default:
        end();
        return true;
    }
}
