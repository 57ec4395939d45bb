#pragma once
// The silent family: characters that can be used but never speak. The first step ends the talk
// without a line, so nothing is staged and the camera does not move.

#include "talk/ConversationProcess.h"

class SilentConversationProcess : public ConversationProcess {
protected:
    SilentConversationProcess(const char* className, int npc, Item* item, Item* other, std::int32_t a,
                              std::int32_t b)
        : ConversationProcess(item, other, a, b)
    {
        setName(className);
        init({npc});
    }

    bool step(std::int32_t) override
    {
        end();
        return true;
    }
};
