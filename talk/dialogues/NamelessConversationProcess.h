#pragma once
// Nameless (NPC 21), the young gargoyle locked in his cell for killing: he leads the avatar to a pair
// of levitation boots behind his secret wall.

#include "talk/dialogues/ScriptedDialogue.h"

class NamelessConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 21;

    NamelessConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void secretWall();
};
