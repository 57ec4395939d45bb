#pragma once
// Thadious (NPC 265), the treasure hunter caught between the crushing walls of Scornhold: he
// screams while they close and, saved inside the trap chamber, pays with a piece of the Kiran Stone.

#include "talk/dialogues/ScriptedDialogue.h"

class ThadiousConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 265;
    static constexpr int KiranPiece = 5008;
    static constexpr int KiranPieceTag = 46;
    static constexpr int TrapRoom = 25;
    static constexpr int TrapChamber = 51;

    ThadiousConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
