/*
 * Picks the remark from the honesty flag each time it is asked for one.
 */
#include "talk/dialogues/TommyConversationProcess.h"

namespace tommytalk {

constexpr int HonestyCleansed = 49;

} // namespace tommytalk

const char* TommyConversationProcess::remark()
{
    return getFlag(tommytalk::HonestyCleansed) ? "I am sorry we lied. We will never do it again." : "Welcome to Thornwick!";
}
