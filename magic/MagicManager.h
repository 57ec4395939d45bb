#pragma once
// The magic manager: casting checks and the active spells. For now it holds no active spell.

class MagicManager {
public:
    MagicManager();
    ~MagicManager();
    MagicManager(const MagicManager&) = delete;
    MagicManager& operator=(const MagicManager&) = delete;

    void beforeMapChange();
    void afterMapChange();
};

// Published by the constructor; the game object deletes and re-creates it.
extern MagicManager* magicManager;
