#pragma once
// A town guard: inside area 42 sends the avatar to Lord Harrowmere (or wishes luck once they have
// met, global flag 78), elsewhere tells it to move along; greets it when it comes near.

#include "talk/dialogues/GenericConversationProcess.h"

class GenericGuardConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 302;
    static constexpr int KeepArea = 42;
    static constexpr int MetRulerFlag = 78;

    GenericGuardConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
