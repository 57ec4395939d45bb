#pragma once
// Lindonia (NPC 310), Lucero's wife: her worry for her brooding husband, the false chalice, and
// her grief once the portal is sealed at the cost of his life.

#include "talk/dialogues/ScriptedDialogue.h"

class LindoniaConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 310;
    static constexpr int GraveArea = 36;

    LindoniaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    // Goodbye, how to help, too busy.
    void helpChoices();
};
