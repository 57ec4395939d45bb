#pragma once
// Emile (NPC 29), the drinker who kept the gold Sergio dropped, with Synnovea (NPC 309) answering
// him; he repays it once the town understands honor.

#include "talk/dialogues/ScriptedDialogue.h"

class EmileConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 29;
    static constexpr int Synnovea = 309;

    EmileConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text) { ScriptedDialogue::says(Npc, text); }
    void synnovea(const char* text) { ScriptedDialogue::says(Synnovea, text); }
};
