#pragma once
// Elizabeth (NPC 117), a mother's lost soul who grieves without knowing why: when the avatar
// brings her lost baby she learns what love is, points the way to the Candle and ascends.

#include "talk/ConversationProcess.h"

class ElizabethConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 117;
    static constexpr int Baby = 5451;

    ElizabethConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1);
    bool carriesBaby();
};
