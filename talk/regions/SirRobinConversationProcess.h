#pragma once
// Sir Robin (NPC 143), a Darevuzn knight who fled to a tavern of the capital and knows the secret way
// into Drakhollow.

#include "talk/dialogues/ScriptedDialogue.h"

class SirRobinConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 143;

    SirRobinConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // With the dragon's-head quest: whether he went in with Sir Drake (12); else what he does here (13).
    void drakhollowQuestion();
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
