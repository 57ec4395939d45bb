#pragma once
// Elena (NPC 25), dealer in magic items at the gypsy camp: she scorns Irina and trades in her shop,
// and holds a sale once she repents.

#include "talk/dialogues/RerovDialogue.h"

class ElenaConversationProcess : public RerovDialogue {
public:
    static constexpr int Npc = 25;
    static constexpr int ShopArea = 50;
    static constexpr int SellsBefore = 208;
    static constexpr int BuysBefore = 342;
    static constexpr int SellsAfter = 210;
    static constexpr int BuysAfter = 222;

    ElenaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void saleOptions(const char* look);
};
