#pragma once
// Jean-Paul (NPC 230), the tavern keeper in his cell in Blackgaol: freeing him raises the avatar's
// maximum mana once.

#include "talk/dialogues/ScriptedDialogue.h"

class JeanPaulConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 230;

    JeanPaulConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void pleas();
};
