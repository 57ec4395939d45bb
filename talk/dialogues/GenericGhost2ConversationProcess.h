#pragma once
// A second kind of wandering ghost: silent.

#include "talk/dialogues/GenericConversationProcess.h"

class GenericGhost2ConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 69;

    GenericGhost2ConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
