#include "talk/dialogues/FitzConversationProcess.h"

namespace {

constexpr int PaidBeggars = 170;

} // namespace

const char* FitzConversationProcess::remark()
{
    return getFlag(PaidBeggars) ? "We need more gold." : "We need gold.";
}
