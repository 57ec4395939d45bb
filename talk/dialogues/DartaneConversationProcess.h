#pragma once
// Dartane (NPC 248), a Scaleguard warrior: every meeting ends in a fight.

#include "talk/dialogues/ScriptedDialogue.h"

class DartaneConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 248;

    DartaneConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
