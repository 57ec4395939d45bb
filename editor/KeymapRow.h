#pragma once
// One row of a key-map page: the command it binds (none for a row the game has no command for),
// the key-map section slot, the edit and "..." button numbers, the label and its group box.

#include <vector>

struct KeymapRow {
    const char* command; // nullptr: an inert row
    int slot;
    const char* label;
    const char* group;
    int edit;
    int button;
};

struct KeymapPageTable {
    const char* className;
    const char* title;
    std::vector<KeymapRow> rows; // in load and write order
    std::vector<int> loadFirst;  // rows (by index) loaded before the others, in this order
    std::vector<const char*> notes;
};

const KeymapPageTable& MovementKeysTable();
const KeymapPageTable& InteractionKeysTable();
const KeymapPageTable& EngineKeysTable();
const KeymapPageTable& CheatKeysTable();
