#pragma once
// Lorence (NPC 122), Ravuvor's outfitter, who quit work: he refuses to sell until the town
// understands honor, then sells his goods (lists 206 and 207); he also knows of a stranger lurking
// about the town.

#include "talk/dialogues/ScriptedDialogue.h"

class LorenceConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 122;
    static constexpr int Goods = 206;
    static constexpr int Buys = 207;

    LorenceConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text) { ScriptedDialogue::says(Npc, text); }
    // Farewell and wares, then the further choices given and the offer.
    void farewellAndWares(std::initializer_list<std::int32_t> more = {});
    // While he refuses to work: farewell and the questions of the people and his family.
    void peopleAndFamily();
};
