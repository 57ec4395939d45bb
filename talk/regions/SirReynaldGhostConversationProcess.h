#pragma once
// Sir Reynald's ghost (NPC 48): its own talk ends at once; it speaks only in Lambert's scene.

#include "talk/dialogues/ScriptedDialogue.h"

class SirReynaldGhostConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 48;

    SirReynaldGhostConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
