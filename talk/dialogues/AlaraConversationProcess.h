#pragma once
// Alara (NPC 12), an old woman of the gypsy camp who begs for healing potions and remembers the
// healer Tamsin.

#include "talk/dialogues/RerovDialogue.h"

class AlaraConversationProcess : public RerovDialogue {
public:
    static constexpr int Npc = 12;
    static constexpr int Potion = 840;

    AlaraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The options of her begging; the potion option, while the avatar's potion stack is not empty,
    // leads to givePotion.
    void begOptions(std::int32_t givePotion);
    void givePotion();
};
