#pragma once
// Hayley (NPC 246), the healer of Millbrook: short of medicine until the shrine of compassion is
// cleansed; she heals through her item's trigger, sells from merchant list 199, takes gifts of
// Wyvernwine and knows of the dying knight's talk of a secret way into Drakhollow.

#include "talk/ConversationProcess.h"

class HayleyConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 246;
    static constexpr int Wyvernwine = 3130;
    static constexpr int MerchantList = 199;

    HayleyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The options of the knight's story: each topic but the one just told, then healing, medicine
    // and goodbye.
    void knightOptions(bool fire, bool dawn);
    void afterPurchase();
    void healOrLeave();
};
