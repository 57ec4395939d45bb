#pragma once
// Zhah (NPC 217), the gargoyle queen: on approach she names the avatar the False Prophet who
// must be sacrificed, her camera kept at a distance and from turning her, then she fights.

#include "talk/dialogues/ScriptedDialogue.h"

class ZhahConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 217;

    ZhahConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
