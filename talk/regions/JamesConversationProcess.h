#pragma once
// James (NPC 228), Thornwick's provisioner: he gossips of the trial and the lawsuits, sells
// provisions and buys what his list names.

#include "talk/dialogues/ScriptedDialogue.h"

class JamesConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 228;
    static constexpr int Provisions = 177;
    static constexpr int Buys = 207;

    JamesConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    // His line, then the farewell and, with goods for his list, the sale added first.
    void jamesReply(const char* text);
};
