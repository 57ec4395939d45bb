#pragma once
// Tamsel (NPC 18), a drinker found in several taverns: a talk gives one toast or quip drawn at
// random from the lines of the tavern he stands in, and nothing outside them.

#include "talk/ConversationProcess.h"

class TamselConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 18;

    TamselConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
