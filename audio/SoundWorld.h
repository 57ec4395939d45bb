#pragma once
// What the sound manager asks of the game world: where the listener stands and where speaking
// items are. The game shell installs its implementation; without one the listener stays put and
// speech plays at the origin.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <string>
#include <vector>

class SoundWorld {
public:
    virtual ~SoundWorld() = default;
    // The avatar's head (world position with its model's height added to z); false while the
    // avatar's item is not shown in the fast area.
    virtual bool avatarHead(Vector3* position) = 0;
    // The camera's position, view direction and orientation.
    virtual bool camera(Vector3* position, Vector3* viewDirection, Quaternion* orientation) = 0;
    // An item's head position and the direction it faces; false when the item is gone.
    virtual bool itemHead(const ItemHandle& item, Vector3* position, Vector3* facing) = 0;
    // The item's type (an NPC's number below 512), or -1 when it is gone.
    virtual int itemType(const ItemHandle& item) = 0;
    // Marks the item as having sounds (item flag 0x80000).
    virtual void markItemHasSounds(const ItemHandle& item) = 0;
    // The item's flag word (0x10 shown, 0x200 contained, 0x100000 special list); 0 when gone.
    virtual std::uint32_t itemFlags(const ItemHandle& item) = 0;
    // The item's world position (world axes) and facing; false when the item is gone.
    virtual bool itemPosition(const ItemHandle& item, Vector3* position, Vector3* facing) = 0;
    // The item's own association template: property 6 when its bit 31 is set (0x7FFFFFFF: none),
    // else sfxassoc.flx for its type, then its base type. False when it has none.
    virtual bool associationTemplate(const ItemHandle& item, int* templateId) = 0;
    // The items directly inside the item.
    virtual std::vector<ItemHandle> itemContents(const ItemHandle& item) = 0;
    // The shown name of a type; empty when it has none.
    virtual std::string typeName(int type) = 0;
    // Plays a category on the item: of the named template, or (template null) of the sound
    // association of soundType (-1: the item's own type, else that type or its base type).
    // False when a name does not exist or nothing played.
    virtual bool playItemCategory(const ItemHandle& item, const char* category, const char* templateName, int soundType,
                                  bool loop) = 0;
    // Whether the item's sound or speech plays (status 5).
    virtual bool itemSoundPlaying(const ItemHandle& item) = 0;
    // The enclosed space the camera (or else the avatar's model) stands in, -1 outside.
    virtual int listenerSpace(bool atCamera) = 0;
    // The 32-bit sound word of an enclosed space: bit 31 ambience (template in bits 9-21), bit 30
    // environment (bits 0-8).
    virtual std::uint32_t spaceSoundWord(int space) = 0;
};

extern SoundWorld* soundWorld;
