#pragma once
// Synnovea (NPC 309), Ravuvor's innkeeper, with Emile (NPC 29) at her table: her inn stays shut
// while the town lacks honor; once the shrine of honor is restored she sells drinks (list 205) and
// rents a room for 150 gold with its key (type 5598, tag 253).

#include "talk/dialogues/ScriptedDialogue.h"

class SynnoveaConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 309;
    static constexpr int Emile = 29;
    static constexpr int Drinks = 205;
    static constexpr int RoomKey = 5598;
    static constexpr int RoomKeyTag = 253;
    static constexpr int RoomPrice = 150;

    SynnoveaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void emile(const char* text) { ScriptedDialogue::says(Emile, text); }
    void roomOrDrink();
};
