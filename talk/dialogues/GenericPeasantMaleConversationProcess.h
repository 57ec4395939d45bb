#pragma once
// A male peasant: a staged remark on talk, an unstaged greeting when the avatar comes near, and
// a line on justice for trigger data (entry 100).

#include "talk/dialogues/GenericConversationProcess.h"

class GenericPeasantMaleConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 85;

    GenericPeasantMaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
