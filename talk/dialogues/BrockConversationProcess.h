#pragma once
// Brock (NPC 102), the monk of Mercy Abbey: once Elizabeth has her child back he tells of the
// Candle of Love and its test.

#include "talk/ConversationProcess.h"

class BrockConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 102;

    BrockConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1);
    // Name, place, love (when given), Candle (when given) and goodbye.
    void topics(bool love, bool candle);
};
