#pragma once
// One reply choice: the state it leads to and its line (none until set).

#include "core/ListNode.h"
#include "talk/ConversationLine.h"

#include <cstdint>
#include <memory>

class ReplyOption : public ListNode {
public:
    explicit ReplyOption(std::int32_t nextState) : state(nextState) {}

    std::int32_t state;
    std::unique_ptr<ConversationLine> line;
};
