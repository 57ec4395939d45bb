#pragma once
// Ostrevan (NPC 213), leader of the wingless drones: he takes the avatar for an ally of the master race
// of drones until he names the winged the leaders, and sends him after Thaddol, his brother's killer.

#include "talk/dialogues/ScriptedDialogue.h"

class OstrevanConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 213;

    OstrevanConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void fear();
};
