#pragma once
// Where the world model tells the interface that an item bound to gumps (flag 0x800) leaves its
// store cell, so that the gumps over it are hidden, or is placed again, so that they are shown.
// The game's set-up installs the hooks; without them nothing happens.

class Item;

class ItemGumpSink {
public:
    struct Hooks {
        void (*hide)(Item* item) = nullptr;
        void (*show)(Item* item) = nullptr;
    };

    static void install(const Hooks& hooks) { hooks_ = hooks; }
    static void uninstall() { hooks_ = Hooks{}; }
    static const Hooks& hooks() { return hooks_; }

    static void hide(Item* item);
    static void show(Item* item);

private:
    static Hooks hooks_;
};
