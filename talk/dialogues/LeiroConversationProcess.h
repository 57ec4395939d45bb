#pragma once
// Leiro (NPC 179), once Oriel, turned Scaleguard: in her lair every path ends in a fight; locked in
// a cell she bargains for her freedom and attacks once let out, and a broken bargain costs the
// avatar a point of maximum mana.

#include "talk/ConversationProcess.h"

class LeiroConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 179;
    static constexpr int TurnedOnAvatar = 748;
    static constexpr int JournalGuard = 620;

    LeiroConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1);
    void fight();
};
