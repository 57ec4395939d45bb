#pragma once
// The restless spirit (NPC 307), taken from its grave: it makes the avatar carry its skull from
// grave to grave until the right one is found, complaining at the wrong ones. The key it promises
// is given by the trigger data of its last state.

#include "talk/ConversationProcess.h"

class RestlessSpiritConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 307;
    static constexpr int DemandGuard = 532;

    RestlessSpiritConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text);
    void complains(const char* text);
    void demand();
};
