/*
 * Supplies the one line of a short talk, picked at random.
 */
#include "talk/dialogues/BucDenGenericPirateFemaleConversationProcess.h"

#include "core/Random.h"

namespace bucdengenericpiratefemaletalk {

constexpr const char* Remarks[] = {"Out of my way, landlubber!",
                                   "A pirate's life for me: plunder and more plunder!",
                                   "I can't wait to lay my hands on some loot."};

} // namespace bucdengenericpiratefemaletalk

const char* BucDenGenericPirateFemaleConversationProcess::remark()
{
    // The 3 is the length of Remarks and must change with it, or lines are missed or overrun.
    return bucdengenericpiratefemaletalk::Remarks[randomBelow(3)];
}
