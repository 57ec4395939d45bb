#pragma once
// Meranthon (NPC 54), Darevuz's wounded mage, with his wife Liselle: the Tome of Demonology and the
// healing scene.

#include "talk/dialogues/ScriptedDialogue.h"

class MeranthonConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 54;
    static constexpr int Liselle = 157;

    MeranthonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
