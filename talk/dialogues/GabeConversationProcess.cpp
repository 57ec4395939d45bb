#include "talk/dialogues/GabeConversationProcess.h"

namespace {

constexpr int PaidBeggars = 170;

} // namespace

const char* GabeConversationProcess::remark()
{
    return getFlag(PaidBeggars) ? "More gold! We need more gold!" : "Gold! Give us gold!";
}
