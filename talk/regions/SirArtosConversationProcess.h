#pragma once
// Sir Artos (NPC 180), the knight who lost his courage and tells the mantra of valor.

#include "talk/dialogues/ScriptedDialogue.h"

class SirArtosConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 180;

    SirArtosConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
