#pragma once
// Jarlath (NPC 136), a farm hand, and his wife Elva (227): the avatar overhears their quarrel about
// Jarlath's sick brother, and after the cleansing his remorse.

#include "talk/dialogues/ScriptedDialogue.h"

class JarlathConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 136;
    static constexpr int Elva = 227;

    JarlathConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void questions(int except);
};
