#pragma once
// Olwyn (NPC 38), a merchant: she buys and sells and asks the avatar to bring back equipment
// from Scornhold.

#include "talk/dialogues/ScriptedDialogue.h"

class OlwynConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 38;

    OlwynConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void offers(bool howKnown);
};
