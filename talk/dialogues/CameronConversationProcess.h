#pragma once
// Cameron (NPC 24), the gem merchant: he buys gems through a selling page and cuts the three
// magic gems meant for the lighthouses, one a talk.

#include "talk/ConversationProcess.h"

class CameronConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 24;
    static constexpr int Ruby = 5223;
    static constexpr int Sapphire = 5225;
    static constexpr int Emerald = 5221;
    static constexpr int Gems = 220;

    CameronConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
