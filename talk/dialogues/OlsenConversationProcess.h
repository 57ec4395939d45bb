#pragma once
// Olsen (NPC 141), a young fighter who admires the avatar and talks of weapon styles.

#include "talk/dialogues/ScriptedDialogue.h"

class OlsenConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 141;

    OlsenConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
