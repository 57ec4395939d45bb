#pragma once
// The stone circle's destination question held by a conversation until the skygate input runs: the
// prompt line and the three branch values the input hands back, with the width of the entry field.

#include "talk/ConversationLine.h"

#include <cstdint>
#include <memory>

struct DestinationRequest {
    DestinationRequest(std::unique_ptr<ConversationLine> prompt, int noMatchResult, int notOpenResult,
                       int openedResult, int fieldWidth)
        : prompt(std::move(prompt)), noMatchResult(noMatchResult), notOpenResult(notOpenResult),
          openedResult(openedResult), fieldWidth(fieldWidth)
    {
    }

    // The line to show: its text, speech number and speaker.
    std::unique_ptr<ConversationLine> prompt;
    int noMatchResult = 0;
    int notOpenResult = 0;
    int openedResult = 0;
    int fieldWidth = 0;
};
