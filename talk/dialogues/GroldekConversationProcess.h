#pragma once
// Groldek (NPC 121), the arch-mage: he speaks from trigger data and always fights.

#include "talk/dialogues/ScriptedDialogue.h"

class GroldekConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 121;

    GroldekConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
