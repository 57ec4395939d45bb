#pragma once
// Robison (NPC 115), who guards his home against intruders and fights the avatar when provoked.

#include "talk/ConversationProcess.h"

class RobisonConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 115;

    RobisonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
