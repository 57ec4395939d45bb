#pragma once
// The highway manager: the NPCs that travel the highways between places. For now it holds no
// highways and moves no NPC.

class HighwayManager {
public:
    HighwayManager();
    ~HighwayManager();
    HighwayManager(const HighwayManager&) = delete;
    HighwayManager& operator=(const HighwayManager&) = delete;

    // The per-frame step.
    void update();
    // An NPC's straight walk ended, at its goal (arrived) or not. Nothing follows from it yet.
    void onStraightWalkEnded(int npc, bool arrived);
};

// Published by the constructor; null while none exists.
extern HighwayManager* highwayManager;
