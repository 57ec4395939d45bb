#pragma once
// Harrison (NPC 232), a farmer whose pumpkins are stolen: he takes the avatar for the thief, and a
// hostile answer makes every later talk a fight.

#include "talk/dialogues/ScriptedDialogue.h"

class HarrisonConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 232;

    HarrisonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
