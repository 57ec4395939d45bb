#pragma once
// Dodozevi (NPC 36), master of the Guild: the Lexicon for dealing with the column near New
// Dizirura, his welcome of the arriving avatar and Katie's letter.

#include "talk/dialogues/RidDialogue.h"

class DodozeviConversationProcess : public RidDialogue {
public:
    static constexpr int Npc = 36;

    DodozeviConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
