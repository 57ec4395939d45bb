#pragma once
// A female peasant: a staged remark on talk, an unstaged greeting when the avatar comes near, and
// two lines on the trial for trigger data (entries 100 and 101).

#include "talk/dialogues/GenericConversationProcess.h"

class GenericPeasantFemaleConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 303;

    GenericPeasantFemaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
