#pragma once
// The living Durir (NPC 243): called back to life by the last shrine's restoration, he meets his
// old companions (his reunion) or, in the gathering place (area 34), sends the avatar on.

#include "talk/dialogues/ScriptedDialogue.h"

class DurirConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 243;
    static constexpr int GatheringArea = 34;
    static constexpr int Zizu = 55;
    static constexpr int Duzaruz = 6;

    DurirConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
