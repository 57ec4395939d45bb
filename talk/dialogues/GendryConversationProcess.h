#pragma once
// Gendry: silent whatever the entry state.

#include "talk/dialogues/GenericConversationProcess.h"

class GendryConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 79;

    GendryConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
