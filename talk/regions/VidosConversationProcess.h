#pragma once
// Vidos (NPC 321), the guard at the Bastion: the haunting, the stolen chalice and, once the
// chalice is empowered (entry 100), the town's understanding that honor comes from within.

#include "talk/dialogues/ScriptedDialogue.h"

class VidosConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 321;

    VidosConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void leaveOrSigil();
};
