#pragma once
// A heads-up host that answers "nothing": clock 0, no vitals, no avatar, no weapon, no sounds.
// Tests' hosts derive from it and override what their test watches.

#include "ui/HudHost.h"

class NullHudHost : public HudHost {
public:
    std::uint32_t now() const override { return 0; }
    HudVitals vitals() const override { return {}; }
    bool avatarAlive() const override { return false; }
    int armourRating() const override { return 0; }
    int bestArmourRating() const override { return 0; }
    void wieldedWeapon(float& value, std::uint32_t& flags) const override { value = 0.0f; flags = 0; }
    float bestWeaponValue() const override { return 0.0f; }
    float cameraYaw() const override { return 0.0f; }
    int avatarGold() const override { return 0; }
    int findSoundTemplate(const char* /*name*/) const override { return -1; }
    int findSoundCategory(const char* /*name*/) const override { return -1; }
    void playTemplate(int /*templateId*/, int /*category*/) override {}
    void openSmallPage(int /*text*/) override {}
    void toggleBackpackWindow() override {}
    bool canTake(Item* /*item*/) override { return false; }
    bool take(Item* /*item*/) override { return false; }
};
