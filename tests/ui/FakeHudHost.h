/*
 * Answers the heads-up display's questions from public fields that a test sets beforehand, and
 * records the actions asked of it in lists and a counter that the test reads afterwards.
 * Constructing one makes it the current host and destroying it puts the former one back, so
 * several must end in the reverse order of their making. Sound names are looked up first, and the
 * ids given out are turned back into table indexes when played.
 */
#pragma once
// A heads-up host for tests: settable vitals, clock, gold, camera and weapon; the interface sounds
// played (by their index in the bar's table), the notes given and the backpack window toggles.

#include <string>
#include <vector>

#include "ui/HudHost.h"
#include "ui/InterfaceBar.h"
#include "tests/support/NullHudHost.h"

class FakeHudHost : public NullHudHost {
public:
    static constexpr int TemplateId = 17;
    static constexpr int FirstCategory = 100;

    FakeHudHost() { previous_ = HudHost::install(this); }
    ~FakeHudHost() override { HudHost::install(previous_); }

    std::uint32_t now() const override { return clock; }
    HudVitals vitals() const override { return vitalsNow; }
    bool avatarAlive() const override { return alive; }
    void wieldedWeapon(float& value, std::uint32_t& flags) const override
    {
        value = weaponValue;
        flags = weaponFlags;
    }
    float bestWeaponValue() const override { return bestWeapon; }
    float cameraYaw() const override { return yaw; }
    int avatarGold() const override { return gold; }
    int findSoundTemplate(const char* name) const override
    {
        return std::string(name) == InterfaceBar::SoundTemplateName ? TemplateId : -1;
    }
    int findSoundCategory(const char* name) const override
    {
        // The name at index 3 gets category 103, and playing 103 records 3.
        for (int i = 0; i < InterfaceBar::SoundCount; ++i)
            if (std::string(name) == InterfaceBar::SoundNames[i])
                return FirstCategory + i;
        return -1;
    }
    void playTemplate(int templateId, int category) override
    {
        // Only the interface's own template is recorded. A category of -1, from an unknown name,
        // would show up as -101, outside the table.
        if (templateId == TemplateId)
            sounds.push_back(category - FirstCategory);
    }
    void openSmallPage(int text) override { notes.push_back(text); }
    void toggleBackpackWindow() override { ++backpackToggles; }

    std::uint32_t clock = 1000;
    HudVitals vitalsNow;
    bool alive = true;
    float weaponValue = 0.0f;
    std::uint32_t weaponFlags = 0;
    float bestWeapon = 0.0f;
    float yaw = 0.0f;
    int gold = 0;
    std::vector<int> sounds;
    std::vector<int> notes;
    int backpackToggles = 0;

private:
    HudHost* previous_ = nullptr;
};
