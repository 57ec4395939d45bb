#pragma once
// Yastar (NPC 128), maker of bone armour: he asks for the components, keeps the three reagents as his
// pay and sends the avatar with the bones to the ritual circle.

#include "talk/dialogues/ScriptedDialogue.h"

class YastarConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 128;
    static constexpr int Reagents[] = {2197, 2195, 2198};
    static constexpr int Bone = 2653;

    YastarConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    bool hasComponents();
};
