#pragma once
// A line queued on a conversation, with how the speech player voices it.

#include "core/ListNode.h"
#include "talk/ConversationLine.h"

#include <cstdint>
#include <memory>

class LineRequest : public ListNode {
public:
    LineRequest(std::unique_ptr<ConversationLine> spoken, std::int32_t isUnstaged, std::uint8_t isPositional,
                std::uint8_t speechVolume)
        : line(std::move(spoken)), unstaged(isUnstaged), positional(isPositional), volume(speechVolume) {}

    std::unique_ptr<ConversationLine> line;
    std::int32_t unstaged;
    std::uint8_t positional;
    std::uint8_t volume;  // 0 to 100
};
