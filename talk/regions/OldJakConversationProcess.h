#pragma once
// Old Jak (NPC 176), Darevuz's merchant and trainer of one-handed weapons.

#include "talk/dialogues/ScriptedDialogue.h"

class OldJakConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 176;
    static constexpr int Wares = 223;
    static constexpr int Buys = 348;
    static constexpr int Price = 2000;
    static constexpr int ThanksPrice = 1500;

    OldJakConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The training at the price: refused below dexterity 2, else paid and the one-handed level raised.
    bool train(int price);
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
