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
};

// Published by the constructor; null while none exists.
extern HighwayManager* highwayManager;
