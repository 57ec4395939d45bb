#pragma once
// Voresh (NPC 190), the queen's assistant's third assistant: he tests whether the avatar will serve
// the winged; the avatar's name or a refusal makes him denounce the False Prophet and fight.

#include "talk/dialogues/ScriptedDialogue.h"

class VoreshConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 190;

    VoreshConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void topics(std::int32_t skipped);
};
