#pragma once
// The hostile ones of Ravuvor: the paladin ghosts Salvador (NPC 89) and Amande (NPC 90, with
// Salvador as second participant), who curse the avatar as he comes near (entry 2) and attack;
// and Landis (NPC 311), who attacks a trespasser in his camp once the avatar has spoken with
// Durir's ghost. Every other entry ends the talk without a line.

#include "talk/dialogues/ScriptedDialogue.h"

class BastionGhostConversationProcess : public ScriptedDialogue {
protected:
    BastionGhostConversationProcess(const char* name, std::initializer_list<int> npcs, Item* item, Item* other,
                                    std::int32_t a, std::int32_t b);
    bool step(std::int32_t current) override;
};

class SalvadorConversationProcess : public BastionGhostConversationProcess {
public:
    static constexpr int Npc = 89;
    SalvadorConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};

class AmandeConversationProcess : public BastionGhostConversationProcess {
public:
    static constexpr int Npc = 90;
    AmandeConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};

class LandisConversationProcess : public ScriptedDialogue {
public:
    static constexpr int Npc = 311;
    LandisConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;
};
