#pragma once
// The demon of the Triumvirate (NPC 333) that Sir Eris deals with; talking to it is a fight.

#include "talk/dialogues/ScriptedDialogue.h"

class DemonTriumvirateConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 333;
    static constexpr int Eris = 63;

    DemonTriumvirateConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
