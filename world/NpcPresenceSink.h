#pragma once
// Where the world model tells the NPC service that a character's body item (type below 512)
// entered or is leaving the fast area, so that the character is bound to its body (its combatant
// made) or unbound. The NPC data manager installs the hooks; without them nothing happens.

class Item;

class NpcPresenceSink {
public:
    struct Hooks {
        void (*entered)(Item* item) = nullptr;
        void (*left)(Item* item) = nullptr;
    };

    static void install(const Hooks& hooks) { hooks_ = hooks; }
    static void uninstall() { hooks_ = Hooks{}; }

    static void entered(Item* item)
    {
        if (hooks_.entered && item)
            hooks_.entered(item);
    }
    static void left(Item* item)
    {
        if (hooks_.left && item)
            hooks_.left(item);
    }

private:
    static Hooks hooks_;
};
