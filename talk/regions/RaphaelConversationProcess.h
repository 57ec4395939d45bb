#pragma once
// Raphael (NPC 312), Ravuvor's staff trainer: for 2500 gold he teaches the staff sweep to an
// avatar of staff level 1 and dexterity level 2 or more.

#include "talk/dialogues/ScriptedDialogue.h"

class RaphaelConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 312;
    static constexpr int TrainingPrice = 2500;

    RaphaelConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    // The question of his name, last, while it is offered.
    void nameAndOffer();
};
