#pragma once
// Lucian (NPC 31), the friendly paladin ghost of the Bastion: he asks the avatar to reawaken the
// town's honor and sends him to seek Durir.

#include "talk/dialogues/ScriptedDialogue.h"

class LucianConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 31;

    LucianConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void mantraLines();
};
