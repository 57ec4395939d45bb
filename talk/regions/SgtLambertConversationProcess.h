#pragma once
// Sergeant Lambert (NPC 67), Darevuz's gate guard, with Sir Eris at the gate: he lets the avatar in
// only with a red dragon's head and takes his brother's shield.

#include "talk/dialogues/ScriptedDialogue.h"

class SgtLambertConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 67;
    static constexpr int Eris = 63;
    static constexpr int Ghost = 48;
    static constexpr int Shield = 5315;
    static constexpr int DragonHead = 5514;

    SgtLambertConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
