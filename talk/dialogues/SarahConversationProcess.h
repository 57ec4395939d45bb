#pragma once
// Sarah (NPC 83), keeper of the ruined shrine of compassion: the quest of the shrine, the columns,
// the missing sigil and the mantra, most answers written into the journal under one heading line.

#include "talk/ConversationProcess.h"

class SarahConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 83;

    SarahConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
