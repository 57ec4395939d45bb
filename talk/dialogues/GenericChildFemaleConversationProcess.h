#pragma once
// A girl: remarks on talk and on approach, all unstaged.

#include "talk/dialogues/GenericConversationProcess.h"

class GenericChildFemaleConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 277;

    GenericChildFemaleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
