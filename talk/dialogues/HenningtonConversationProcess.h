#pragma once
// Hennington (NPC 133), the ruler's seneschal: he sends the avatar to the ruler and later hands over
// the note that sent the ruler after Dureviriri.

#include "talk/ConversationProcess.h"

class HenningtonConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 133;
    static constexpr int Note = 5469;
    static constexpr int NoteTag = 10;
    static constexpr int NoteText = 160;

    HenningtonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
