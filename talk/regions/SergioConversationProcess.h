#pragma once
// Sergio (NPC 225), Ravuvor's bowyer: his goods (lists 203 and 204) and his target range, served
// only while he stands in his shop (area 35); once the town understands honor he confesses his
// change of heart and goes to fight the monsters (trigger 1).

#include "talk/dialogues/ScriptedDialogue.h"

class SergioConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 225;
    static constexpr int Goods = 203;
    static constexpr int Buys = 204;
    static constexpr int ShopArea = 35;

    SergioConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    bool inShop() { return isNpcInArea(getParticipant(0), ShopArea); }
    void menu(std::int32_t leave);
    void confession();
};
