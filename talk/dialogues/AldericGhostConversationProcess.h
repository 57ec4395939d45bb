#pragma once
// Alderic's ghost (NPC 177), killed by the avatar in Drakhollow; insulting him costs the avatar
// a point of maximum mana each time.

#include "talk/ConversationProcess.h"

class AldericGhostConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 177;

    AldericGhostConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
