#pragma once
// Zuriv waiting in her house (NPC 114): she asks whether the avatar trusts her before the
// branding that makes him one of her guild, and after it sends him back to the ship.

#include "talk/ConversationProcess.h"

class CorvinaDressConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 114;

    CorvinaDressConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text);
    void avatarSays(const char* text);
    void reply(std::int32_t next, const char* text);
    void refused(const char* text);
};
