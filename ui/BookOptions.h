#pragma once
// The working copy of the settings the journal's options pages edit, read from options.ini when
// the book opens, and the performance-versus-quality presets: the values each writes and the test
// that recognises one among the stored settings.

#include <cstdint>
#include <functional>
#include <string>

struct BookOptions {
    static constexpr int PresetCount = 4;

    float viewDistance = 0.0f;       // 0..1: middle clipping distance 2000 + 2000 x value
    float terrainDistance = 0.0f;    // 0..1: far distance = middle x (1 + value)
    std::int32_t conversationMode = 2;  // bit 0 text shown, bit 1 voices played
    std::int32_t avatarVoice = 1;
    std::int32_t preset = 0;         // 0 custom, 1 fastest .. 4 highest quality
    float masterVolume = 0.0f;       // 0..1
    float musicVolume = 0.0f;
    float speechVolume = 0.0f;

    // The copy from the ini file; currentMiddle is the world view's middle clipping distance (a
    // distance of 0 or less gives terrainDistance 0), the volumes are percentages.
    static BookOptions read(const std::string& iniPath, float currentMiddle, int masterPercent, int musicPercent,
                            int speechPercent);
    // The preset 1..4 whose compared keys the ini file holds, else 0.
    static int detectPreset(const std::string& iniPath);
    // Writes every key of preset 1..4 in table order; nothing for another value.
    static void writePreset(const std::string& iniPath, int preset);
    // Each key of preset 1..4 with its value, in table order (HiResSky under its stored spelling
    // "HiresSky"); nothing for another value.
    static void forEachPresetValue(int preset, const std::function<void(const char* section, const char* key, int value)>& f);
    // The middle and far clipping distances the copy asks for.
    float middleDistance() const { return (viewDistance + 1.0f) * 2000.0f; }
    float farDistance(float middle) const { return (terrainDistance + 1.0f) * middle; }
};
