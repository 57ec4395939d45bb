#pragma once
// What the two-footed movement controllers need of the game beyond their body: damage to the
// walker's NPC, the scripted camera, footprint items, named item sounds, the NPC's sex and the
// furniture it sits or lies on. The game installs them; a missing hook does nothing.

#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <cstdint>

class Item;
class ItemHandle;

struct FootprintRequest {
    std::int32_t type = 0;          // item type of the footprint
    Vector3 position;               // world position
    Quaternion orientation = Quaternion::identity;
    std::int32_t strength = 0;      // item property 32
    std::uint32_t fadeMs = 0;       // fade-out step time
    std::int32_t fadeValue = 0;
};

struct HumanoidHooks {
    // Damage without an attacker to the NPC of the walker's item.
    void (*damageNpc)(const ItemHandle& walker, int amount, std::uint32_t damageBits) = nullptr;
    // The number of the current map, -1 for none.
    int (*currentMap)() = nullptr;
    // The camera is under scripted control.
    bool (*cameraScripted)() = nullptr;
    // Creates a fading footprint item.
    void (*placeFootprint)(const FootprintRequest& request) = nullptr;
    // Plays a sound of a template set on the item once.
    void (*playNamedSound)(const ItemHandle& item, const char* sound, const char* set) = nullptr;
    // Plays a sound category on the item as a loop; category -1 stops the item's sound.
    void (*loopCategorySound)(const ItemHandle& item, int category) = nullptr;
    // The sound category id of a name, -1 when not found.
    int (*findSoundCategory)(const char* name) = nullptr;
    // 1 for a female NPC body, 0 otherwise.
    int (*npcGender)(const ItemHandle& walker) = nullptr;
    // The nearest item of the type within radius of the walker's item (height band, search flags),
    // or null.
    Item* (*findNearestItem)(Item* from, int type, int radius, int heightBand, int flags) = nullptr;
    // An attachment point of the item's model: world position and its own turn about z; false
    // when the model has none.
    bool (*attachPoint)(Item* item, int kind, Vector3& position, float& turn) = nullptr;
    // Plays a sound category on the item once.
    void (*playCategorySound)(const ItemHandle& item, int category) = nullptr;
    // Shakes the camera: rise and fall amplitudes and a step count (received as computed).
    void (*startTremor)(float rise, float fall, int steps) = nullptr;
    // Fixes the collision bounds of the item's body around its model (a body lying in furniture).
    void (*rebuildBounds)(Item* item) = nullptr;

    static HumanoidHooks& get();
};
