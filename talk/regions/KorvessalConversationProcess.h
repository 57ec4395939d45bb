#pragma once
// Korvessal (NPC 172), the banished leader of the Gargoyles: he accuses the avatar until shown a
// Queen's egg, then gives the red lens and tells of the sigil and the mantra of justice; with all
// three told he sends the avatar to Blackgaol, and after the shrine of justice pleads in court.

#include "talk/dialogues/ScriptedDialogue.h"

class KorvessalConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 172;
    static constexpr int QueensEgg = 5521;
    static constexpr int RedLens = 5450;

    KorvessalConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void topics();
    void bannishment();
};
