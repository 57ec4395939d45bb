#pragma once
// What the wizard eye changes outside the magic while it is out: the heads-up bar, the scripted
// view, the player's control with the camera and the world pointer, and NPC 234's place. The game
// binds the bar and the view through hooks; tests install a host of their own.

#include "core/WorldPoint.h"

class Item;

class WizardEyeHost {
public:
    virtual ~WizardEyeHost() = default;

    // The bar's mode and slot switch; each answers the value it replaced.
    virtual int setHudMode(int mode) = 0;
    virtual bool showHudSlots(bool on) = 0;
    // The view's scripted flag; answers the value it replaced.
    virtual int setScripted(int on) = 0;
    // The player steers the item: the eye (camera mode 1, no world pointer) or the avatar (camera
    // mode 2, the world pointer back).
    virtual void giveControl(Item* item, bool eye) = 0;
    // NPC 234 moved to the map and point; its item, or null.
    virtual Item* moveNpc(int npc, int map, const WorldPoint& at) = 0;
    // "The spell mysteriously failed." over the caster.
    virtual void showFailure(Item* caster) = 0;
    // Saving held off (on) or allowed again (off), one hold for each call with on.
    virtual void holdSaving(bool on) = 0;
    // The game gives the player's control back to the avatar's item, whose body the camera
    // follows again.
    virtual void restoreAvatarControl() = 0;

    // The installed host: the game's unless a test installed its own.
    static WizardEyeHost& get();
    // Null puts the game's back.
    static void install(WizardEyeHost* host);

    // The bar and the view as the game binds them; unbound they keep nothing and answer 0.
    struct Hooks {
        int (*setHudMode)(int mode) = nullptr;
        bool (*showHudSlots)(bool on) = nullptr;
        int (*setScripted)(int on) = nullptr;
        void (*holdSaving)(bool on) = nullptr;
        // The player now steers the item (the eye, or the avatar again): the camera follows its
        // body and the mouse pointer's mode word is 0 for the eye, as it was for the avatar.
        void (*steer)(Item* item, bool eye) = nullptr;
        void (*restoreAvatarControl)() = nullptr;
    };
    static void setHooks(const Hooks& hooks);
    static const Hooks& boundHooks();
};
