#pragma once
// The Sentinel of Vorlasse (NPC 237), the great statue that speaks as the avatar comes near, tells
// of Duzaruz and the Temple of Souls and blesses the avatar in its palm with the Mantra of
// Spirituality. Its shots stay far off (at least 1200 units).

#include "talk/ConversationProcess.h"

class SentinelConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 237;
    static constexpr int KnowsSpiritualityMantra = 377;
    static constexpr int BlessingDone = 479;
    static constexpr int DuzaruzGuard = 657;

    SentinelConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text);
};
