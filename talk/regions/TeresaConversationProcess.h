#pragma once
// Teresa (NPC 139), a townswoman eager for a hanging: talked to, she remarks on the day by the
// weather, or greets the avatar once the shrine of justice is restored.

#include "talk/dialogues/ScriptedDialogue.h"

class TeresaConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 139;

    TeresaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
