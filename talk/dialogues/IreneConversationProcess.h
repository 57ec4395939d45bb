#pragma once
// Irene (NPC 39), merchant of Lakemere: she praises the First Citizen and his plan while she trades,
// and regrets it once the shrine of sacrifice is cleansed.

#include "talk/dialogues/RerovDialogue.h"

class IreneConversationProcess : public RerovDialogue {
public:
    static constexpr int Npc = 39;
    static constexpr int SellsBefore = 212;
    static constexpr int BuysBefore = 344;
    static constexpr int SellsAfter = 214;
    static constexpr int BuysAfter = 221;

    IreneConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // Buying, selling, the plan when asked for, the town and farewell.
    void shopMenu(bool withPlan);
    void buyAndSell();
    // With the plan explained, the question about it; without, who Raxos is.
    void planOrRaxos();
};
