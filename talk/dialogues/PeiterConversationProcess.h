#pragma once
// Peiter (NPC 226), a dock worker: he points the avatar to Zuriv's ship, brings the news of her
// arrest and, later on, teases him about a stolen goat.

#include "talk/dialogues/ScriptedDialogue.h"

class PeiterConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 226;

    PeiterConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
