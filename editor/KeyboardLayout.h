#pragma once
// The on-screen keyboard: its buttons row by row with the key names they append, and the buttons
// that the Azerty layout relabels or disables.

#include <vector>

struct KeyButton {
    const char* caption; // UTF-8
    int control;
    const char* name; // the key name appended; nullptr for a button that is always disabled
    int width = 12;   // dialog units
    int height = 12;
};

struct AzertyKey {
    int control;
    const char* caption; // UTF-8
    const char* name;    // nullptr: disabled in Azerty
};

const std::vector<std::vector<KeyButton>>& KeyboardRows();
const std::vector<AzertyKey>& AzertyKeys();
