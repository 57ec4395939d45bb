#pragma once
// The gargoyle city's guard (NPC 61): he fights the wingless invader on approach, before the dome's
// collapse and after it, and challenges him on entry 7.

#include "talk/dialogues/ScriptedDialogue.h"

class GenericGargoyleGuardConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 61;

    GenericGargoyleGuardConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
