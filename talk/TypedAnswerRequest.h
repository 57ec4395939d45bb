#pragma once
// A request for a typed answer: the prompt, the expected answer (its displayed text), the states
// for a right and a wrong answer and the entry value handed to the text-entry gump.

#include "core/ListNode.h"
#include "talk/ConversationLine.h"

#include <cstdint>
#include <memory>

class TypedAnswerRequest : public ListNode {
public:
    TypedAnswerRequest(std::unique_ptr<ConversationLine> promptLine, std::unique_ptr<ConversationLine> expectedLine,
                       std::int32_t entry, std::int32_t rightState, std::int32_t wrongState)
        : prompt(std::move(promptLine)), expected(std::move(expectedLine)), entryValue(entry),
          stateWhenRight(rightState), stateWhenWrong(wrongState) {}

    std::unique_ptr<ConversationLine> prompt;
    std::unique_ptr<ConversationLine> expected;
    std::int32_t entryValue;
    std::int32_t stateWhenRight;
    std::int32_t stateWhenWrong;
};
