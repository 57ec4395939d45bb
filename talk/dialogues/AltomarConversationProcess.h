#pragma once
// Altomar (NPC 13), a mage minding the absent Nico's reagent shop: Lakemere, Vezereve, the decay of
// magic and the ritual of binding.

#include "talk/ConversationProcess.h"

class AltomarConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 13;
    static constexpr int BindSpell = 38;

    AltomarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
