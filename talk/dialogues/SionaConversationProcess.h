#pragma once
// Siona (NPC 283), Lord Harrowmere's court musician: she talks about music, lends the avatar the
// sheet music of a harpsichord piece and records the lesson once he has played it.

#include "talk/dialogues/ScriptedDialogue.h"

class SionaConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 283;
    static constexpr int SheetMusic = 5467;
    static constexpr int SheetMusicTag = 213;

    SionaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
