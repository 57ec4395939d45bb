#pragma once
// Tobrin (NPC 285), the prisoner who claims to be the ruler: a rhyme or a complaint drawn at
// random; the guard Roprick (135) stands by in silence.

#include "talk/dialogues/ScriptedDialogue.h"

class TobrinConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 285;
    static constexpr int Guard = 135;

    TobrinConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
