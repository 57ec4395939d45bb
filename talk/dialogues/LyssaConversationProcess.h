#pragma once
// Lyssa (NPC 104), the last protector of the Bell of Courage, who teaches one sword move.

#include "talk/dialogues/ScriptedDialogue.h"

class LyssaConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 104;
    static constexpr int Bell = 920;

    LyssaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
