#pragma once
// A guard of the First Citizen's house in Lakemere (the kind's record, NPC 81, speaks as the guard
// talked to): asks a bribe before letting the avatar in, grumbles about the weather and attacks
// when provoked.

#include "talk/dialogues/RerovDialogue.h"

class GenericRerovGuardConversationProcess : public RerovDialogue {
public:
    static constexpr int Npc = 81;
    static constexpr int HouseArea = 40;
    static constexpr int FirstFee = 10;
    static constexpr int SecondFee = 15;

    GenericRerovGuardConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The record of the guard talked to, taken from its item's type; an item that is no NPC body
    // (a type past the NPC table, or an unused slot) keeps the kind's record, logged once.
    NPCRecord* ownRecord();
    // The bribe: below the fee to state 13 with nothing moved, else the fee to this guard.
    void pay(int fee);
    NPCRecord* kindRecord;
};
