#pragma once
// Grey (NPC 233), Thornwick's judge. Trigger scripts stage his court through entries 100 to 124:
// Jean-Paul's trial, Zuriv's trial (flag 195) and, once the shrine of justice is restored,
// Korvessal's plea that clears her (flag 289). The court lines of 100 to 122 are unstaged and not
// positional, each with its own text value.

#include "talk/dialogues/ScriptedDialogue.h"

class GreyConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 233;
    static constexpr int JeanPaul = 230;
    static constexpr int Korvessal = 172;
    static constexpr int Zuriv = 9;
    static constexpr int Defendant = 92;

    GreyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // A court line: unstaged, not positional, its camera block's text value set to value.
    void court(int npc, const char* text, std::int32_t value);
};
