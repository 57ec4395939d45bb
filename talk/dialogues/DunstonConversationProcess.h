#pragma once
// Dunston (NPC 348), the venom trader: with Aria (347) he guards the caged serpent and attacks
// the avatar there; started by the world he quarrels with her.

#include "talk/dialogues/RidDialogue.h"

class DunstonConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 348;

    DunstonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
