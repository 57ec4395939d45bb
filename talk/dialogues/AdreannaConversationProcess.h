#pragma once
// Adreanna (NPC 245), spirit of the raiding party of Dawn: Darim's journal for a piece of the
// eggshell.

#include "talk/dialogues/ScriptedDialogue.h"

class AdreannaConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 245;
    static constexpr int Journal = 5495;
    static constexpr int JournalTag = 4;
    static constexpr int Eggshell = 5678;
    static constexpr int EggshellTag = 53;

    AdreannaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // Darim's journal for a piece of the eggshell, with the hand-over gestures.
    void trade();
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
