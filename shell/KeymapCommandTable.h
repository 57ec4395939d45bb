#pragma once
// The key map as the key-definition window edits it. Bindings add up when the key-map file is
// read again, so going back to the file's key map restores the bindings every command had when the
// window opened (what the file and the defaults gave), instead of reading the file over them.

#include <string>
#include <vector>

#include "shell/KeyCommand.h"
#include "ui/KeyCommandTable.h"

class KeymapManager;

class KeymapCommandTable : public KeyCommandTable {
public:
    // Borrows the key map and notes its bindings.
    explicit KeymapCommandTable(KeymapManager& keymap);

    int count() const override;
    std::string name(int command) const override;
    int category(int command) const override;
    void bindKey(int command, const GumpEvent& event) override;
    void reload() override;

private:
    KeyCommand* at(int command) const;

    KeymapManager& keymap_;
    std::vector<std::pair<std::string, std::vector<KeyBinding>>> noted_;
};

// The key-definition window's key command: on a fresh key press, opens the window on the game's
// key map under the top root. Answers 0.
int openKeyDefinitions(const void* event);
