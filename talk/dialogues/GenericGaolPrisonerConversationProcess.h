#pragma once
// A prisoner of the gaol: silent.

#include "talk/dialogues/GenericConversationProcess.h"

class GenericGaolPrisonerConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 78;

    GenericGaolPrisonerConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
