#pragma once
// Colando (NPC 235), a Scaleguard who means to capture the avatar for his master; once he has
// declared the fight every talk or approach fights at once, and a dead Colando says nothing.

#include "talk/ConversationProcess.h"

class ColandoConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 235;
    static constexpr int EncounterOver = 485;
    static constexpr int Declared = 516;

    ColandoConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
