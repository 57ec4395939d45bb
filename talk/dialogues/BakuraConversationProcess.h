#pragma once
// Bakura (NPC 99), a rude hermit and staff master who trains for the star gem.

#include "talk/dialogues/ScriptedDialogue.h"

class BakuraConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 99;
    static constexpr int StarGem = 5481;

    BakuraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The recurring choices, shown in the order added.
    void noHarm();
    void nothingToFear();
    void threaten();
    void sorry(std::int32_t gesture);
    void skill();
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
