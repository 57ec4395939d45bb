#pragma once
// The gargoyle city's common winged (NPC 330): too busy for the wingless before the dome's collapse,
// afterwards crying against the False Prophet and fighting him.

#include "talk/dialogues/ScriptedDialogue.h"

class GenericGargoyleConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 330;

    GenericGargoyleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
