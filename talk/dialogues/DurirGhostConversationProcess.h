#pragma once
// Durir's ghost (NPC 244): called back by the ritual at the honor shrine (state 100) he names the
// way to the Chalice of Honor and the Mantra of Honor; later he explains the destroyed chalice
// (101) and, after the Abyss, where the fallen companions wait (1).

#include "talk/ConversationProcess.h"

class DurirGhostConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 244;
    static constexpr int GatheringArea = 34;
    static constexpr int BeenToAbyss = 269;
    static constexpr int ToldMantra = 350;
    static constexpr int GhostRaised = 126;
    static constexpr int AshesPlaced = 286;
    static constexpr int TalkedAtShrine = 287;
    static constexpr int KnowsHonorMantra = 375;
    static constexpr int ChaliceGuard = 689;
    static constexpr int ResurrectionGuard = 690;
    static constexpr std::int32_t RitualState = 100;

    DurirGhostConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

    // The talk the spirit-return ritual builds: the ghost's item, the ritual's second item, and
    // state 100 whatever the entry word holds. Null when none could be made.
    static DurirGhostConversationProcess* startFromRitual(Item* ghost, Item* other);

protected:
    bool step(std::int32_t current) override;

private:
    void says(const char* text);
    void avatarSays(const char* text);
};
