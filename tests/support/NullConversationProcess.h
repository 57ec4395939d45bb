#pragma once
// A conversation without a script, for tests' talks to derive from: its step has no case for any
// state, so a run of it ends the talk.

#include <cstdint>

#include "talk/ConversationProcess.h"

class NullConversationProcess : public ConversationProcess {
public:
    using ConversationProcess::ConversationProcess;

protected:
    bool step(std::int32_t) override { return false; }
};
