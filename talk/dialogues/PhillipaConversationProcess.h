#pragma once
// Phillipa (NPC 72), healer and shopkeeper of Vezereve: she heals a hurt avatar for nothing and
// sells from merchant list 179.

#include "talk/ConversationProcess.h"

class PhillipaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 72;
    static constexpr int MerchantList = 179;
    static constexpr int Healing = 255;

    PhillipaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
