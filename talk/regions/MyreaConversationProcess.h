#pragma once
// Myrea (NPC 70), keeper of the Shrine of Honor: she tells how to reach Durir and teaches the
// spell that calls him.

#include "talk/dialogues/ScriptedDialogue.h"

class MyreaConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 70;
    static constexpr int CallSpell = 41;

    MyreaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void topics();
};
