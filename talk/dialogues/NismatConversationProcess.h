#pragma once
// Nismat (NPC 77), once Tamsin, turned Scaleguard: she taunts and fights the avatar, can be talked
// out of the Usurper's hold, and greets him as her old self once he carries the glyph from the
// column.

#include "talk/ConversationProcess.h"

class NismatConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 77;
    static constexpr int Glyph = 4887;
    static constexpr int ConfessedLove = 177;
    static constexpr int KnowsNismat = 142;
    static constexpr int GoneToRerov = 270;
    static constexpr int Freed = 371;
    static constexpr int Taunted = 416;
    static constexpr int JournalGuard = 619;
    static constexpr int Fought = 747;

    NismatConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1);
    void avatarSays(const char* text, std::int32_t gesture = -1);
};
