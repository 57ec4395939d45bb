#pragma once
// The heads-up display's view of the running game: the avatar's NPC record and combatant, the
// weapon and armour tables, the world view's camera, the sound database and the inventory.

#include "ui/HudHost.h"

class GameHudHost : public HudHost {
public:
    std::uint32_t now() const override;
    HudVitals vitals() const override;
    bool avatarAlive() const override;
    int armourRating() const override;
    int bestArmourRating() const override;
    void wieldedWeapon(float& value, std::uint32_t& flags) const override;
    float bestWeaponValue() const override;
    float cameraYaw() const override;
    int avatarGold() const override;
    int findSoundTemplate(const char* name) const override;
    int findSoundCategory(const char* name) const override;
    void playTemplate(int templateId, int category) override;
    void openSmallPage(int text) override;
    void toggleBackpackWindow() override;
    bool canTake(Item* item) override;
    bool take(Item* item) override;
};
