#pragma once
// Sven (NPC 188), a thirsty patron of Jean-Paul's tavern, who will not sign the release form.

#include "talk/dialogues/ScriptedDialogue.h"

class SvenConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 188;

    SvenConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    // 5 once the form is signed, else 6.
    void drinksQuestion();
};
