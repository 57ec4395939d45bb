#pragma once
// Vaclav (NPC 23), the smith of the gypsy camp: he overcharges, sells a worthless breastplate and,
// once the shrine of sacrifice is cleansed, makes amends with a gift.

#include "talk/dialogues/RerovDialogue.h"

class VaclavConversationProcess : public RerovDialogue {
public:
    static constexpr int Npc = 23;
    static constexpr int Breastplate = 5493;
    static constexpr int SellsBefore = 216;
    static constexpr int BreastplateList = 418;
    static constexpr int BuysBefore = 343;
    static constexpr int SellsAfter = 218;
    static constexpr int BuysAfter = 225;

    VaclavConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void buyAgain(std::int32_t buy, const char* text);
    void shopAfter();
};
