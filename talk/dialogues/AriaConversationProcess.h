#pragma once
// Aria (NPC 347), keeper of the serpent: talked to, Dunston (348) orders the avatar out and both
// attack.

#include "talk/dialogues/RidDialogue.h"

class AriaConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 347;

    AriaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
