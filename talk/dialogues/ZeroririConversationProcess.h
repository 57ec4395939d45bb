#pragma once
// Zeroriri (NPC 247), the dragon of Drakhollow: her scenes run only from trigger data (entries 100
// to 106), unstaged and non-positional; the camera keeps 500 units from her.

#include "talk/dialogues/ScriptedDialogue.h"

class ZeroririConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 247;
    static constexpr float MinDistance = 500.0f;

    ZeroririConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The four lines of her offer.
    void offer();
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
