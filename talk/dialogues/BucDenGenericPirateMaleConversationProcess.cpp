/*
 * Picks at random the one line this speaker says in a talk.
 */
#include "talk/dialogues/BucDenGenericPirateMaleConversationProcess.h"

#include "core/Random.h"

namespace {

constexpr const char* Remarks[] = {"Arr. What do you want?",
                                   "Well, look what the tide washed in. A fish out of water... "
                                   "wait, aren't you the Avatar?",
                                   "I'm out of gold. Off to sea for some plunder."};

} // namespace

const char* BucDenGenericPirateMaleConversationProcess::remark()
{
    // Keep the 3 equal to the number of Remarks; a larger bound could read past the end.
    return Remarks[randomBelow(3)];
}
