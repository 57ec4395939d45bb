#pragma once
// Orson (NPC 132), an adventurer on the road: he shows the way to Scornhold and later takes the
// avatar for the impostor who has been causing trouble.

#include "talk/dialogues/ScriptedDialogue.h"

class OrsonConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 132;
    static constexpr int ScornholdFind = 4883;

    OrsonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
