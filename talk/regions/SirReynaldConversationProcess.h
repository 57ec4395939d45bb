#pragma once
// Sir Reynald (NPC 64), the dying knight on the beach who gives his shield for his brother.

#include "talk/dialogues/ScriptedDialogue.h"

class SirReynaldConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 64;
    static constexpr int Shield = 5315;
    static constexpr int ShieldTag = 3;

    SirReynaldConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
