#pragma once
// Khelereth (NPC 305), the lich below Lothar: one challenge, then his minions.

#include "talk/dialogues/ScriptedDialogue.h"

class KhelerethConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 305;
    static constexpr float MinDistance = 300.0f;

    KhelerethConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
