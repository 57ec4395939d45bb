#pragma once
// Lucero (NPC 112), the last paladin of Ravuvor, with Durir's ghost (NPC 244) as his second
// participant: his self-doubt, the false chalice, his promise to seal the spider portal and his
// death once it is sealed.

#include "talk/dialogues/ScriptedDialogue.h"

class LuceroConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 112;
    static constexpr int Ghost = 244;

    LuceroConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text, std::int32_t gesture = -1) { ScriptedDialogue::says(Npc, text, gesture); }
    void avatar(const char* text) { ScriptedDialogue::says(0, text); }
    // The question of Durir's ashes, while Lucian has sent the avatar to seek him.
    void ashes(std::int32_t next);
};
