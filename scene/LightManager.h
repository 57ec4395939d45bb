#pragma once
// The light manager's two light lists. For now both are empty and the flat override holds.

class LightManager {
public:
    LightManager();
    ~LightManager();

    // Removes and deletes every entry of both lists.
    void removeAll();
    // The per-frame lights update for the view's light list.
    void update();
    // The colour scale the terrain cells use; 1.0 each while the flat override holds, which it
    // does until the lights exist.
    void getColourScale(float& red, float& green, float& blue) const;
};

// Published by the constructor.
extern LightManager* lightManager;
