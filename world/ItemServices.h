#pragma once
// What item operations ask of subsystems built above the world model: the avatar's walk to an
// item it uses, the usecode dispatch of events with a second item, the "Auto-use" sound and the
// camera's scripted state, and the selection marks of items. Each subsystem installs its part; a missing part answers as described.

class Item;

struct ItemServices {
    // Walks the avatar to the item before using it; answers the use's result, or -1 when it does
    // not take the use (no avatar control, or a conversation is starting). Missing: -1.
    int (*approachAndUse)(Item* item, Item* user) = nullptr;
    // Usecode event to the item's type with a second item and a value; the handler's result (0
    // without a handler). Missing: 0.
    int (*dispatchEvent)(Item* item, int event, Item* other, int value) = nullptr;
    // Plays the sound category "Auto-use" at the item when it exists. Missing: silence.
    void (*playAutoUseSound)(Item* item) = nullptr;
    // True while the camera controller is under scripted control with a controller. Missing: false.
    bool (*cameraScripted)() = nullptr;
    // Whether a selection node of kind 15 is keyed on the item's record. Missing: false.
    bool (*selected)(const Item* item) = nullptr;
    // Removes every selection node of kind 15 keyed on the item's record. Missing: nothing.
    void (*forgetSelection)(const Item* item) = nullptr;

    static ItemServices& get();
};
