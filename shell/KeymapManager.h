#pragma once
// The command table of the game's keyboard commands and the key map that binds keys to them. For
// now it registers no command and reads no key-map file.

class KeymapManager {
public:
    KeymapManager();
    ~KeymapManager();
    KeymapManager(const KeymapManager&) = delete;
    KeymapManager& operator=(const KeymapManager&) = delete;
};

// Published by the constructor; null while none exists.
extern KeymapManager* keymapManager;
