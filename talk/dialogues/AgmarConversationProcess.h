#pragma once
// Agmar (NPC 316), a madman who takes the avatar for Dureviriri: every path ends in the fight,
// and after it every talk fights at once.

#include "talk/ConversationProcess.h"

class AgmarConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 316;
    static constexpr int Attacked = 746;

    AgmarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1, std::int32_t delayMs = 0);
    void reply(std::int32_t next, std::int32_t gesture, const char* text);
    void fight();
};
