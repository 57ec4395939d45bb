/*
 * Declares a dialogue with a single speaker: says fixes Npc as that speaker, so the states in step
 * pass just the text.
 */
#pragma once
// Liselle (NPC 157), Darevuz's healer, wife of Meranthon.

#include "talk/dialogues/ScriptedDialogue.h"

class LiselleConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 157;

    LiselleConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
