#pragma once
// The light manager's two light lists. For now both are empty.

class LightManager {
public:
    LightManager();
    ~LightManager();

    // Removes and deletes every entry of both lists.
    void removeAll();
    // The per-frame lights update for the view's light list.
    void update();
};

// Published by the constructor.
extern LightManager* lightManager;
