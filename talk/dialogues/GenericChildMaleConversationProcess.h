#pragma once
// A boy: remarks on talk and on approach, all unstaged.

#include "talk/dialogues/GenericConversationProcess.h"

class GenericChildMaleConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 318;

    GenericChildMaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
