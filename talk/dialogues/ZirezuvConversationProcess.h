#pragma once
// The spirit Zirezuv (NPC 126), raised by the spirit-return ritual: with Duzaruz's help the avatar
// must win his forgiveness to learn the ritual that calls up Pyros; pride ends in his leaving.
// Talking to NPC 126 outside the ritual does nothing (its talk row binds an empty handler).

#include "talk/ConversationProcess.h"

class ZirezuvConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 126;
    static constexpr int Duzaruz = 6;
    static constexpr int LeftWithoutHelping = 489;

    ZirezuvConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1);
    // Duzaruz's lines, with positional voice off.
    void duzaruzSays(const char* text, std::int32_t gesture = -1);
    void avatarSays(const char* text);
};
