#pragma once
// Omar (NPC 350), a beggar who speaks for himself and Gabe (351): the beggars' chant, their
// demand for 50 gold, the argument and the fight.

#include "talk/dialogues/RidDialogue.h"

class OmarConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 350;

    OmarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void beggarSays(int npc, const char* text);
    // 50 gold from the avatar to Omar, with the beggars' cheer; nothing without 50 gold.
    void giveAlms();
};
