#pragma once
// Grond (NPC 131), the shipwright stranded in the caves: he tells how he came there and sells the
// scrolls and potions of his cargo.

#include "talk/dialogues/ScriptedDialogue.h"

class GrondConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 131;
    static constexpr int BuyList = 224;
    static constexpr int SellList = 347;

    GrondConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void manifestChoices();
};
