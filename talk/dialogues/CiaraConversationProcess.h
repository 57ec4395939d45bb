#pragma once
// Ciara (NPC 319), a treasure hunter who trades her power cube for the treasure room's key.

#include "talk/dialogues/ScriptedDialogue.h"

class CiaraConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 319;
    static constexpr int Key = 5494;
    static constexpr int Cube = 5497;
    static constexpr int CubeTag = 14;

    CiaraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    // The recurring choices, shown in the order added.
    void whoIsShe();
    void mustBeGoing(std::int32_t next);
    void treasureHunter();
    void onAQuest();
    // Once he has named himself: he is very busy (11); before, who is she (8).
    void busyOrWho(std::int32_t gesture);
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
};
