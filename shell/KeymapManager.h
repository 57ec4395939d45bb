#pragma once
// The command table of the game's keyboard commands and the key map that binds keys to them. For
// now it keeps the registered commands in their order (by category, then name ignoring case) and
// reads no key-map file, so no command has a key yet.

#include <string>
#include <vector>

// A command's handler; it receives the key event (the gump key event once the gumps exist).
using KeyCommandHandler = int (*)(const void* event);

class KeymapManager {
public:
    struct Command {
        std::string name;
        KeyCommandHandler handler = nullptr;
        int category = 0;
    };

    KeymapManager();
    ~KeymapManager();
    KeymapManager(const KeymapManager&) = delete;
    KeymapManager& operator=(const KeymapManager&) = delete;

    // A known name (case ignored) takes the new handler, and moves when its category changes;
    // a new name is inserted before the first command of the same category whose name sorts after
    // it, or before the first command of a higher category.
    void registerCommand(const char* name, KeyCommandHandler handler, int category, const char* defaultKey);
    // The command of that name (case ignored), or null.
    const Command* findCommand(const char* name) const;
    const std::vector<Command>& commands() const { return commands_; }

private:
    void insertInOrder(Command command);

    std::vector<Command> commands_;
};

// Published by the constructor; null while none exists.
extern KeymapManager* keymapManager;
