/*
 * Declares Saphera's dialogue, driven by numbered states and built on ScriptedDialogue's helpers.
 */
#pragma once
// Saphera (NPC 252), leader of the dragon's cult.

#include "talk/dialogues/ScriptedDialogue.h"

class SapheraConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 252;

    SapheraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // Supplies Npc as the speaker; this name hides the base version, so the call must be
    // qualified.
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
