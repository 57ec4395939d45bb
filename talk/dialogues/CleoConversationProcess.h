#pragma once
// Cleo (NPC 236), the young prisoner of Blackgaol: inside the prison (area 45) she begs to be let
// out and tells where her friend Smith is; anywhere else she is met again with Smith.

#include "talk/dialogues/ScriptedDialogue.h"

class CleoConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 236;
    static constexpr int Prison = 45;

    CleoConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    // An avatar option shown below the ones added before it.
    void option(std::int32_t next, const char* text, std::int32_t gesture = -1);
};
