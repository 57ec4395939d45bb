#pragma once
// Bane (NPC 249), an old servant of the dragon chained in a cell; the key lies in the room.

#include "talk/dialogues/ScriptedDialogue.h"

class BaneConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 249;
    static constexpr int Key = 5491;
    static constexpr int KeyTag = 8;

    BaneConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
