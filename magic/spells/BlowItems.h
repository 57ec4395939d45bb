#pragma once
// The gust's companion: every frame, while the gust's particle lives, pushes the loose items in a
// square ahead of it away along the gust's direction, harder the nearer the blow's centre. Not a
// spell: the magic manager does not list it.
//
// Saved layer, after the ItemProcess record, little-endian: u32 version 1, direction (3 f32),
// strength (f32), maxWeightClass (u8), reach (f32), rotation (4 f32), sourceItem (u32 handle row),
// radius (i32), 4 reserved u32.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemProcess.h"

class BlowItems : public ItemProcess {
public:
    static constexpr int ProcType = 152;
    static constexpr std::uint32_t recordVersion = 1;
    // Items pushed in one run; further ones are ignored.
    static constexpr std::size_t maxGathered = 128;
    // A map's wind shelter: while such an item stands near the avatar, its trigger runs instead.
    static constexpr int ShelterTag = 61234;
    static constexpr int ShelterBaseType = 1134;
    // Compact items of this base type take damage from the gust instead of being pushed.
    static constexpr int FragileBaseType = 589;

    // direction is made unit length.
    BlowItems(Item* source, const Vector3& direction);
    // Blank, for loading.
    BlowItems();
    ~BlowItems() override;

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void postLoad() override {}
    // Sets the procType and class name again.
    void resetKind();

    const ItemHandle& getSourceItem() const { return sourceItem; }
    const Vector3& getDirection() const { return direction; }
    int getRadius() const { return radius; }
    float getReach() const { return reach; }
    float getStrength() const { return strength; }
    std::uint8_t getMaxWeightClass() const { return maxWeightClass; }
    const Quaternion& getRotation() const { return rotation; }

private:
    // Runs the shelter's trigger when one stands within 1280 and 100 in height of the avatar.
    bool shelterTriggered();

    ItemHandle sourceItem;
    Quaternion rotation;
    Vector3 direction;
    std::int32_t radius = 128;
    float reach = 64.0f;
    std::uint8_t maxWeightClass = 254;
    float strength = 1000.0f;
};
