#pragma once
// Jastral (NPC 258), the baker: hardened by the columns he scorns the miller; once the Shrine of
// Compassion is cleansed he is ashamed and sells his baked goods.

#include "talk/dialogues/ScriptedDialogue.h"

class JastralConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 258;
    static constexpr int Bakery = 11;
    static constexpr int BuyList = 187;

    JastralConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
