#pragma once
// Virgil (NPC 322) of Ravuvor: phase spiders come through a portal into his home and only a
// paladin can seal it; he asks the avatar to find one.

#include "talk/dialogues/ScriptedDialogue.h"

class VirgilConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 322;

    VirgilConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
