/*
 * Picks the remark afresh from flag 170 on each call, storing nothing.
 */
#include "talk/dialogues/FitzConversationProcess.h"

namespace fitztalk {

constexpr int PaidBeggars = 170;

} // namespace fitztalk

const char* FitzConversationProcess::remark()
{
    return getFlag(fitztalk::PaidBeggars) ? "We need more gold." : "We need gold.";
}
