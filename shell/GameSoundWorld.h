#pragma once
// What the sound manager learns of the running game: the camera of the world view and the
// avatar's place for the listener, and the items' types and flags.

#include "audio/SoundWorld.h"

class GameSoundWorld : public SoundWorld {
public:
    bool avatarHead(Vector3* position) override;
    bool camera(Vector3* position, Vector3* viewDirection, Quaternion* orientation) override;
    bool itemHead(const ItemHandle& item, Vector3* position, Vector3* facing) override;
    bool itemPosition(const ItemHandle& item, Vector3* position, Vector3* facing) override;
    std::vector<ItemHandle> itemContents(const ItemHandle& item) override;
    std::string typeName(int type) override;
    int itemType(const ItemHandle& item) override;
    void markItemHasSounds(const ItemHandle& item) override;
    std::uint32_t itemFlags(const ItemHandle& item) override;
    bool associationTemplate(const ItemHandle& item, int* templateId) override;
    bool playItemCategory(const ItemHandle& item, const char* category, const char* templateName, int soundType,
                          bool loop) override;
    bool itemSoundPlaying(const ItemHandle& item) override;
    int listenerSpace(bool atCamera) override;
    std::uint32_t spaceSoundWord(int space) override;
};

// Installs the game's sound world, the clocks the sound system reads, the writing and reading of
// the volumes in options.ini, and the world's sound hooks.
void installGameSoundWorld();
void uninstallGameSoundWorld();
