#pragma once
// Ciredla (NPC 52), the Scaleguard that Alderic became: he threatens, fights or begs for his
// life; spared, he gives way to the redeemed Alderic (NPC 334), who speaks in his talk.

#include "talk/ConversationProcess.h"

class CiredlaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 52;
    static constexpr int Alderic = 334;
    static constexpr int Spared = 372;
    static constexpr int Begged = 476;
    static constexpr int Fought = 742;

    CiredlaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
