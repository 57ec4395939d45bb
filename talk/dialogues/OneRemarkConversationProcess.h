#pragma once
// The one-remark family: on the player's talk (entry 1) the member says one staged line that its
// remark() chooses (by a story flag, a draw or both), in its positional voice (speech flag 1), then
// the talk ends; every other entry ends the talk without a line.

#include "talk/dialogues/GenericConversationProcess.h"

class OneRemarkConversationProcess : public GenericConversationProcess {
protected:
    OneRemarkConversationProcess(const char* className, int npc, Item* item, Item* other, std::int32_t a,
                                 std::int32_t b)
        : GenericConversationProcess(className, npc, item, other, a, b)
    {
    }

    virtual const char* remark() = 0;

    bool step(std::int32_t current) override
    {
        if (current == 1)
            sayVoiced(kind(), remark());
        end();
        return true;
    }
};
