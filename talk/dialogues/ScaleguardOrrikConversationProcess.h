#pragma once
// Orrik (NPC 175), a Scaleguard: the approach taunts, any talk fights.

#include "talk/dialogues/ScriptedDialogue.h"

class ScaleguardOrrikConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 175;

    ScaleguardOrrikConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
