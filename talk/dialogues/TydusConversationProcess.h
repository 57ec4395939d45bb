#pragma once
// Tydus (NPC 273), keeper of the Rozavud in Vezereve: he asks the staff of wisdom as his fee for the
// Oracle, sends the avatar to the thieves' cave and, offered the heartstone, gives away his lies.

#include "talk/ConversationProcess.h"

class TydusConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 273;
    static constexpr int Heartstone = 4937;

    TydusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void heartstoneExchange();
    void denyDuncan();
};
