#pragma once
// The three machine presets of the Configs menu: the values each writes, in order, and the text
// that asks before it does.

#include "editor/DisplayMode.h"

#include <optional>
#include <string>
#include <vector>

class COptionsFile;

struct PresetValue {
    int slot;
    const char* key;
    long long value;
};

enum class Preset { LowEnd, HighEnd, Geforce };

// The values of a preset. The low-end preset takes the screen keys from screen, and leaves them
// alone when there is no screen.
std::vector<PresetValue> PresetValues(Preset preset, const std::optional<DisplayMode>& screen);
std::string PresetQuestion(Preset preset, const std::optional<DisplayMode>& screen);
void ApplyPreset(COptionsFile& file, const std::vector<PresetValue>& values);
