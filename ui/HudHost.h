#pragma once
// What the heads-up elements and the bar read of the game around them: the avatar's vitals,
// armour, weapon and gold, the camera heading, the clock, the interface sounds, the diary notes and
// the inventory. The game installs its own at set-up; tests install theirs.

#include <cstdint>

class Item;

struct HudVitals {
    int hitPoints = 0;
    int maxHitPoints = 0;
    int poison = 0;          // hit points the avatar's poison will still take
    bool venom = false;      // the serpent venom mark: the health bar's alternate fill
    int mana = 0;
    int maxMana = 0;
    int breath = 0;
    int maxBreath = 0;
};

class HudHost {
public:
    virtual ~HudHost() = default;
    // The system tick count, milliseconds.
    virtual std::uint32_t now() const = 0;
    virtual HudVitals vitals() const = 0;
    // The avatar's combatant exists and its hit points are not 0.
    virtual bool avatarAlive() const = 0;
    // Worn armour plus shield.
    virtual int armourRating() const = 0;
    // The best total rating the armour table allows.
    virtual int bestArmourRating() const = 0;
    // The wielded weapon's mean damage and property flags; 0 and 0 without one.
    virtual void wieldedWeapon(float& value, std::uint32_t& flags) const = 0;
    // The highest mean damage of the weapon table.
    virtual float bestWeaponValue() const = 0;
    // The camera's yaw, radians.
    virtual float cameraYaw() const = 0;
    virtual int avatarGold() const = 0;

    // Sound templates and categories by name: the id, or -1 when missing.
    virtual int findSoundTemplate(const char* name) const = 0;
    virtual int findSoundCategory(const char* name) const = 0;
    // A template's non-positional sound for a category.
    virtual void playTemplate(int templateId, int category) = 0;
    // Records the book text in the diary and shows it as a small note.
    virtual void openSmallPage(int text) = 0;

    // The backpack window: closed when open, else opened on the avatar's item.
    virtual void toggleBackpackWindow() = 0;
    // The avatar's item can take the item as content.
    virtual bool canTake(Item* item) = 0;
    // Takes the item into the avatar's inventory (interface parts become available and go).
    virtual bool take(Item* item) = 0;

    // The installed host; asking while none is stops the program.
    static HudHost& current();
    // Installs host (borrowed; null for none) and answers the one it replaced.
    static HudHost* install(HudHost* host);
};
