/*
 * Looks up flag 170 at each call to choose between two fixed strings, keeping no state.
 */
#include "talk/dialogues/GabeConversationProcess.h"

namespace gabetalk {

constexpr int PaidBeggars = 170;

} // namespace gabetalk

const char* GabeConversationProcess::remark()
{
    return getFlag(gabetalk::PaidBeggars) ? "More gold! We need more gold!" : "Gold! Give us gold!";
}
