#pragma once
// One row of a key-map page: the command it binds (none for a row the game has no command for),
// the key-map section slot, its label and the edit and "..." button numbers.

#include <vector>

struct KeymapRow {
    const char* command; // nullptr: an inert row
    int slot;
    const char* label;
    int edit;
    int button;
};

// A group box on a page and its rows (by edit number) from top to bottom.
struct KeymapGroup {
    const char* caption;
    std::vector<int> edits;
};

struct KeymapPageTable {
    const char* className;
    const char* title;
    std::vector<std::vector<KeymapGroup>> columns; // left and right column, groups from the top
    std::vector<KeymapRow> rows; // in load and write order
    std::vector<int> loadFirst;  // rows (by index) loaded before the others, in this order
    std::vector<const char*> notes;
};

const KeymapPageTable& MovementKeysTable();
const KeymapPageTable& InteractionKeysTable();
const KeymapPageTable& EngineKeysTable();
const KeymapPageTable& CheatKeysTable();
