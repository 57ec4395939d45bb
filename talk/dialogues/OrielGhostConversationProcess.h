#pragma once
// Oriel's ghost (NPC 153) asks the avatar's forgiveness; refusing it costs the avatar a point of
// maximum mana each time.

#include "talk/ConversationProcess.h"

class OrielGhostConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 153;

    OrielGhostConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
