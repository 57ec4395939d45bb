#pragma once
// Valkadesh (NPC 5), the old scholar: he warns the human once, tells of the Book of Prophecy and that
// Thaddol knows the way to Gulthrak, and after the dome's collapse asks him to speak well of them.

#include "talk/dialogues/ScriptedDialogue.h"

class ValkadeshConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 5;

    ValkadeshConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
