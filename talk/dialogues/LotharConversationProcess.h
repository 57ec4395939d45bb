#pragma once
// Lothar the Sword Wraith (NPC 306), who bars the lift into the depths until the avatar comes with
// Gringolet.

#include "talk/dialogues/ScriptedDialogue.h"

class LotharConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 306;
    static constexpr int Gringolet = 5217;

    LotharConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
