#pragma once
// Tamsin (NPC 80), the bard: rebuilding Rerov once freed from her corruption, and her farewell
// before the final battle once the last shrine is cleansed.

#include "talk/ConversationProcess.h"

class TamsinConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 80;
    static constexpr int SpiritualityCleansed = 222;
    static constexpr int GoneToRerov = 270;

    TamsinConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
