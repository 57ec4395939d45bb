#pragma once
// The stone circle's destination question held by a conversation until its input runs: the prompt
// and four values the input reads.

#include "talk/ConversationLine.h"

#include <cstdint>
#include <memory>

struct DestinationRequest {
    std::unique_ptr<ConversationLine> prompt;
    std::int32_t values[4] = {};
};
