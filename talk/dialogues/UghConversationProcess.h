#pragma once
// Ugh (NPC 269), the troll of the bridge near Millbrook: he asks ten gold of every crosser, fights
// those who cannot or will not pay, and counts aloud when the world asks him to (101 to 105). Every
// line is framed from at least MinDistance and spoken with speech flag 0.

#include "talk/ConversationProcess.h"

class UghConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 269;
    static constexpr int Toll = 10;
    static constexpr float MinDistance = 300.0f;

    UghConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
