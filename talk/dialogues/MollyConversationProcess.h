#pragma once
// Molly (NPC 250), a survivor among the graves of her village.

#include "talk/dialogues/ScriptedDialogue.h"

class MollyConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 250;

    MollyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
