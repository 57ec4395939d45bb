#pragma once
// Where the world model tells the NPC service that a character's body item (type below 512)
// entered or is leaving the fast area, so that the character is bound to its body (its movement
// controller and combatant made; while a saved game is read the controller read with it is bound)
// or unbound, that a map was loaded for the first time, so that its NPCs are placed, and that a
// store moved a full item record to another offset, so that an equipment slot naming the old
// offset follows it. The NPC data manager installs the hooks; without them nothing happens.

class GameMap;
class Item;
class MapItemStore;

class NpcPresenceSink {
public:
    struct Hooks {
        void (*entered)(Item* item, bool loading) = nullptr;
        void (*left)(Item* item) = nullptr;
        void (*placeMapNpcs)(GameMap& map) = nullptr;
        void (*relocated)(MapItemStore& store, const Item* from, const Item* to) = nullptr;
    };

    static void install(const Hooks& hooks) { hooks_ = hooks; }
    static void uninstall() { hooks_ = Hooks{}; }
    static const Hooks& hooks() { return hooks_; }

    static void entered(Item* item, bool loading)
    {
        if (hooks_.entered && item)
            hooks_.entered(item, loading);
    }
    static void left(Item* item)
    {
        if (hooks_.left && item)
            hooks_.left(item);
    }
    static void placeMapNpcs(GameMap& map)
    {
        if (hooks_.placeMapNpcs)
            hooks_.placeMapNpcs(map);
    }

    // Both records are live in the store while the hook runs.
    static void relocated(MapItemStore& store, const Item* from, const Item* to)
    {
        if (hooks_.relocated)
            hooks_.relocated(store, from, to);
    }

private:
    static Hooks hooks_;
};
