#pragma once
// The first skeleton of Scornhold (NPC 262): with the second one (263) it jokes about the weather
// while both stand, then both attack the avatar.

#include "talk/dialogues/ScriptedDialogue.h"

class Skeleton1ConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 262;
    static constexpr int Partner = 263;

    Skeleton1ConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
