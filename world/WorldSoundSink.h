#pragma once
// Where the world model tells the sound system about items and terrain: items entering and
// leaving the fast area, the terrain cells' ambient sounds and the sound manager's updates as cells
// load. The game installs its hooks while sound is enabled; without them nothing happens.

#include <cstdint>

class Item;
class SoundTemplate;
class Vector3;

class WorldSoundSink {
public:
    struct Hooks {
        // The item entered the fast area: its own sound association is made.
        void (*itemEntered)(Item* item) = nullptr;
        // Drops the sounds of the item and of the items directly inside it.
        void (*removeItemSounds)(Item* item) = nullptr;
        // Runs the sound manager's per-frame update.
        void (*update)() = nullptr;
        // Starts the looping ambience of a kind (0 ocean, 1 river, 2 swamp, 3 lava, 4 wind) at a
        // position and writes its handle; 0 when started.
        int (*playAmbient)(int kind, const Vector3& position, std::int32_t* handle) = nullptr;
        void (*removePositionalSound)(std::int32_t handle) = nullptr;

        // The item's own sounds. Playing answers whether the category (and the template, or the
        // type's association) was found, whatever the sound manager makes of it.
        bool (*playItemSound)(Item* item, const char* category, const char* templateName, bool loop) = nullptr;
        bool (*playItemSoundForType)(Item* item, const char* category, int type, bool loop) = nullptr;
        void (*stopItemSound)(Item* item) = nullptr;
        // Whether the item's sound, or with speech also its speech, is playing.
        bool (*itemSoundPlaying)(Item* item, bool withSpeech) = nullptr;
        // Reads the item's association template; true when read.
        bool (*loadItemTemplate)(Item* item, SoundTemplate* out) = nullptr;
        void (*setItemSoundVolume)(Item* item, int percent) = nullptr;
        void (*setItemSoundPitch)(Item* item, int pitch) = nullptr;
        void (*setItemSoundFlag)(Item* item, int flag) = nullptr;
    };

    static void install(const Hooks& hooks) { hooks_ = hooks; }
    static void uninstall() { hooks_ = Hooks{}; }
    // True while hooks are installed: sound is enabled.
    static bool enabled() { return hooks_.update != nullptr; }

    static void itemEntered(Item* item)
    {
        if (hooks_.itemEntered && item)
            hooks_.itemEntered(item);
    }
    static void removeItemSounds(Item* item)
    {
        if (hooks_.removeItemSounds && item)
            hooks_.removeItemSounds(item);
    }
    static void update()
    {
        if (hooks_.update)
            hooks_.update();
    }
    // 1 without hooks.
    static int playAmbient(int kind, const Vector3& position, std::int32_t* handle)
    {
        return hooks_.playAmbient ? hooks_.playAmbient(kind, position, handle) : 1;
    }
    static void removePositionalSound(std::int32_t handle)
    {
        if (hooks_.removePositionalSound)
            hooks_.removePositionalSound(handle);
    }

    // The installed hooks; a missing one answers false and does nothing.
    static const Hooks& hooks() { return hooks_; }

private:
    static Hooks hooks_;
};
