#pragma once
// Why a talk was started: set by a starter only while it runs the NPC's talk event, read by the
// dialogue class as it is built. 0 at rest (the player talked).

#include <cstdint>
#include <utility>

extern std::int32_t conversationEntryState;

// Stores value, runs the talk event (useItem) and clears the word again.
template <class UseItem>
void startTalkWithEntryState(std::int32_t value, UseItem&& useItem)
{
    conversationEntryState = value;
    std::forward<UseItem>(useItem)();
    conversationEntryState = 0;
}

// The first script state for an entry value: 1 for 0, else the value.
inline std::int32_t firstConversationState(std::int32_t entry)
{
    return entry == 0 ? 1 : entry;
}
