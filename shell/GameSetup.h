#pragma once
// The one game set-up object: creates the long-lived managers in their fixed order at start-up and
// destroys them in theirs at shut-down. For now it makes the managers that start-up itself touches:
// the bitmap manager, the NPC data manager and the sound manager.

class BitmapManager;
class NPCDataManager;
class SoundManager;

class GameSetup {
public:
    GameSetup();
    ~GameSetup();
    GameSetup(const GameSetup&) = delete;
    GameSetup& operator=(const GameSetup&) = delete;

    // True when every manager exists; a missing one is reported to the log hook.
    bool createManagers();
    void destroyManagers();

    // The texture set chosen from the settings after the managers exist.
    void use16BitTextures(int flag);
    void useCompressedTextures(int flag);

    int fixed40Missing = 0;
    int compressedTextures = 0;
    int textures16 = 0;

private:
    BitmapManager* bitmaps_ = nullptr;
};

// The set-up object of the running game; null outside start-up and play.
extern GameSetup* gameSetup;
