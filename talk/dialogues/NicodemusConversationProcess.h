#pragma once
// Nico (NPC 259), the capital's reagent seller: jailed in Lakemere he begs for the cell key; freed,
// he teaches the Return ritual once and runs his shop in area 18.

#include "talk/dialogues/ScriptedDialogue.h"

class NicodemusConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 259;
    static constexpr int CellKey = 5492;
    static constexpr int Orb = 5525;
    static constexpr int ReturnSpell = 40;
    static constexpr int Shop = 18;
    static constexpr int BuyList = 194;
    static constexpr int SellList = 195;

    NicodemusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    const char* goodbye() const;
    const char* veryWellGoodbye() const;
};
