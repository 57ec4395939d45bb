/*
 * Holds the one entry value all talks share, 0 at first.
 */
#include "talk/ConversationEntryState.h"

std::int32_t conversationEntryState = 0;
