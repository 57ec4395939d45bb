#pragma once
// An item drag host of a game without an interface: no gump under the pointer, no bar element, no
// backpack or toolbelt, no avatar; the hold radius kept here and the steady clock. Tests' hosts
// derive from it and override what their test watches.

#include <chrono>

#include "world/ItemDragHost.h"

class NullItemDragHost : public ItemDragHost {
public:
    bool controlLocked() override { return false; }
    Item* avatarItem() override { return nullptr; }
    bool avatarHasBody() override { return avatarItem() != nullptr; }
    void avatarCylinder(float& radius, float& height) override { radius = 20.0f; height = 80.0f; }
    float sweepAvatar(const Vector3& /*from*/, const Vector3& /*to*/, Item* /*passedBy*/, Item*& firstContact) override { firstContact = nullptr; return 1.0f; }
    void refreshCamera() override {}
    float holdRadius() override { return holdRadius_; }
    void setHoldRadius(float radius) override { holdRadius_ = radius; }
    Vector3 holdPoint() override { return Vector3(); }
    Vector3 eyePosition() override { return Vector3(); }
    Item* elementItemUnderPointer() override { return nullptr; }
    int cameraBlockCount() override { return 0; }
    int gumpKindUnder(const GumpEvent& /*event*/) override { return -1; }
    void showDraggedIcon(Item* /*item*/, const GumpEvent& /*event*/) override {}
    void closeGumpsOf(Item* /*item*/) override {}
    void refreshContainerGumps() override {}
    int barElementFor(Item* /*item*/) override { return -1; }
    bool barElementAvailable(int /*element*/) override { return false; }
    void setBarElementAvailable(int /*element*/) override {}
    void flashBarElement(int /*element*/) override {}
    void playPickupSound(Item* /*item*/, int /*flags*/) override {}
    bool takeIntoBackpack(Item* /*item*/) override { return false; }
    bool toolbeltTake(Item* /*item*/) override { return false; }
    Item* quiver() override { return nullptr; }
    void equipQuiver(Item* /*pile*/) override {}
    bool isArmour(const Item* /*item*/) override { return false; }
    bool isWeapon(const Item* /*item*/) override { return false; }
    void wearArmour(ItemHandle& /*piece*/, std::vector<ItemHandle>& /*replaced*/) override {}
    bool canChangeWeapon() override { return true; }
    bool equipWeapon(ItemHandle& /*weapon*/, std::array<ItemHandle, 3>& /*displaced*/, bool& deferred) override { deferred = false; return false; }
    void deferStowing(int /*element*/, std::array<ItemHandle, 3>& /*displaced*/) override {}
    void setPendingAction(int /*callback*/, int /*value*/) override {}
    Item* takeOffAvatar(const GumpEvent& /*event*/, class ItemDrag& /*drag*/) override { return nullptr; }
    bool putBackOnAvatar(Item* /*item*/, const class ItemDrag& /*drag*/) override { return false; }
    bool returnToGump(class Gump* /*gump*/, Item* /*item*/, int /*slotX*/, int /*slotY*/) override { return false; }
    void spellIconDropped(Item* /*item*/) override {}
    void releaseItemMotion(Item* /*item*/) override {}
    void stopItemMotion(Item* /*item*/) override {}
    void stopItemEffects(Item* /*item*/) override {}
    void leaveSupport(Item* /*item*/) override {}
    void registerOnSupport(Item* /*item*/) override {}
    void sendUsecodeEvent(Item* /*item*/, int /*event*/, Item* /*other*/) override {}
    void modelBounds(Item* /*item*/, float& radius, Vector3& centre, Vector3& halfSize) override
    {
        radius = 0.0f;
        centre = Vector3();
        halfSize = Vector3(5.0f, 5.0f, 5.0f);
    }
    std::uint32_t tickCount() override
    {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

private:
    float holdRadius_ = 0.0f;
};
