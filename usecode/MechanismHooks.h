#pragma once
// What the dungeon mechanisms need of the game beyond the usecode world: the trigger runner, the
// scripted camera, a map change to a point and the particle effects. The game fills them in; a
// hook left empty does nothing (the trigger hook falls back to the trigger system).

#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class Item;

struct MechanismHooks {
    // Runs trigger which (0..3) of the item from label (0: its start).
    void (*fireTrigger)(Item* item, int which, int label) = nullptr;
    // Takes the camera to the pose over ms (ScriptedCamera flags), bound to the item.
    void (*startCamera)(const Vector3& target, float yaw, float pitch, float distance, std::int32_t ms,
                        std::uint32_t flags, Item* item) = nullptr;
    // Moves the game to the map, the avatar to the position with the orientation.
    void (*changeMapTo)(int map, const Vector3& position, const Quaternion& orientation) = nullptr;
    // Stops the particle effect with the id, without its pending steps.
    void (*stopEffect)(int id) = nullptr;
    // Whether the pointer holds the item.
    bool (*itemInHand)(const Item* item) = nullptr;
    // Opens a text-entry gump over the speaker (at most maxLength characters); the answer reports,
    // with the typed text, once the gump has closed. An empty answer: no gump could be opened.
    std::function<bool(std::string&)> (*openTextEntry)(Item* speaker, const char* prompt, int maxLength, int width,
                                                       int followMode) = nullptr;
    // Starts spell effect 40 in the variant from one item to another (to null: at from); the
    // effect's item and id, false when it could not be made. Null: the effects system's.
    bool (*startGateEffect)(Item* from, Item* to, int variant, Item** effectItem, int* effectId) = nullptr;
    // Whether a line's speech sample can be voiced: the setting EnableAudio is on and the speech
    // archive holds the sample.
    bool (*canVoice)(int speech) = nullptr;
    // Plays the speech sample from the speaker at the volume (percent).
    void (*playSpeech)(Item* speaker, int speech, int volume) = nullptr;
    // The hidden debug switch that opens every skygate destination; off unless set.
    bool testingSkygates = false;

    static MechanismHooks& get();
};

// Runs trigger which of the item (nothing for a null item).
void fireMechanismTrigger(Item* item, int which, int label = 0);

class ItemHandle;
// Takes the handle of a saved row: false when a non-zero row names no item of the loaded table.
bool loadItemRow(ItemHandle& handle, std::uint32_t row);
// The four reserved words that end the mechanisms' records: written as 0, skipped on load.
bool writeReservedWords(std::FILE* file);
bool skipReservedWords(std::FILE* file);

// Fills the mechanisms' entries of the persistent callback table.
void installMechanismUsecode();
