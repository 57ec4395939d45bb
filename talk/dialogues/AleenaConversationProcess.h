#pragma once
// Aleena (NPC 22), curator of the capital's museum: the lost runes, the way to Sarah and, after the
// restoration, the Lexicon.

#include "talk/ConversationProcess.h"

class AleenaConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 22;

    AleenaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
