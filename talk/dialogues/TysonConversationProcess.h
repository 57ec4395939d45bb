#pragma once
// Tyson (NPC 256), the guard of the capital's jail: he warns the avatar off the cell bars three times,
// then locks him up; NPC 257 stands by in silence.

#include "talk/dialogues/ScriptedDialogue.h"

class TysonConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 256;
    static constexpr int Inmate = 257;

    TysonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
