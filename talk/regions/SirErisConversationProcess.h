#pragma once
// Sir Eris (NPC 63), the despairing knight who would give the sigil of valor to the demons.

#include "talk/dialogues/ScriptedDialogue.h"

class SirErisConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 63;

    SirErisConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
