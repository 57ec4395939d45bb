#pragma once
// Thaddol (NPC 10), the inventor: he sets the avatar to activate the queen's statue with the power
// cube, and after the dome's collapse repents, gives his crystal and sends him to save a queen egg.

#include "talk/dialogues/ScriptedDialogue.h"

class ThaddolConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 10;
    static constexpr int PowerCube = 5498;
    static constexpr int Crystal = 5501;

    ThaddolConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    // The avatar's options by the states they lead to, added in the order given; Deresh's only once
    // Ostrevan has accused Thaddol.
    void options(std::initializer_list<std::int32_t> states);
};
