#pragma once
// Luc (NPC 181), a ranger of Thornwick eager for the trial of the pirate woman, and sorry for it once
// the shrine of justice is restored.

#include "talk/dialogues/ScriptedDialogue.h"

class LucConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 181;

    LucConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
