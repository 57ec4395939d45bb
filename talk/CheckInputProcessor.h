#pragma once
// Asks for a typed answer over the prompt's speaker and compares it with the expected text,
// ignoring letter case; the conversation goes on with the right or the wrong state.

#include "world/ItemProcess.h"

class ConversationProcess;

class CheckInputProcessor : public ItemProcess {
public:
    static constexpr int BufferSize = 256;

    explicit CheckInputProcessor(ConversationProcess& talk);

    void run() override;
    // The comparison: byte by byte, each lower-cased.
    static bool sameAnswer(const char* typed, const char* expected);

private:
    ConversationProcess& talk;
    int stage = 0;
    char typed[BufferSize] = {};
};
