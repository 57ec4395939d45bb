#pragma once
// Ooli (NPC 57), the avatar's old companion possessed by the Usurper: he guards the glyph in
// Scornhold, fights the avatar and, beaten, begs for mercy.

#include "talk/dialogues/ScriptedDialogue.h"

class OoliConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 57;

    OoliConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
