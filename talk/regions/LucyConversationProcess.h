#pragma once
// Lucy (NPC 229), the barmaid of Jean-Paul's tavern: before the shrine of justice is restored she
// serves only those who sign the drunkard's release form.

#include "talk/dialogues/ScriptedDialogue.h"

class LucyConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 229;
    static constexpr int Drinks = 178;

    LucyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
