#pragma once
// A demon of the Triumvirate (NPC 107): a taunt and a death cry from trigger data, nothing else.

#include "talk/dialogues/ScriptedDialogue.h"

class GenericDemonTriumvirateConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 107;
    static constexpr int Eris = 63;

    GenericDemonTriumvirateConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
