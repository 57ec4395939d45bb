#pragma once
// Jared (NPC 260), an orphan sent to Millbrook for stealing radishes; after the cleansing he works
// the farmer's field.

#include "talk/dialogues/ScriptedDialogue.h"

class JaredConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 260;

    JaredConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
