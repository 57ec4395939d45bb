#pragma once
// Desbet (NPC 173), Korvessal's servant: he takes the avatar for the destroyer of his people
// until shown a Queen's egg (any of the type), then opens the lift to Korvessal; without one the
// talk ends in a fight.

#include "talk/dialogues/ScriptedDialogue.h"

class DesbetConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 173;
    static constexpr int QueensEgg = 5521;

    DesbetConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void wrongDone();
};
