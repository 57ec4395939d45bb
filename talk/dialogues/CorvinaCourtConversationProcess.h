#pragma once
// The false Zuriv (NPC 92): a creature in Zuriv's shape and voice that begs from a prison cell
// to lure the avatar, and mocks him when the trap springs before trigger 1 of its item acts.

#include "talk/ConversationProcess.h"

class CorvinaCourtConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 92;

    CorvinaCourtConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
