#include "talk/dialogues/TommyConversationProcess.h"

namespace {

constexpr int HonestyCleansed = 49;

} // namespace

const char* TommyConversationProcess::remark()
{
    return getFlag(HonestyCleansed) ? "I am sorry we lied. We will never do it again." : "Welcome to Thornwick!";
}
