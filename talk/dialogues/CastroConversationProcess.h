#pragma once
// Castro (NPC 289), one of the two captives of Scornhold: their banter in the cell, the release
// with its reward and the account of the Kiran Stone; Felix (NPC 264) speaks too.

#include "talk/ConversationProcess.h"

class CastroConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 289;
    static constexpr int Felix = 264;

    CastroConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
