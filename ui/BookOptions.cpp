/*
 * Converts options.ini into the options pages' working copy and keeps the quality presets in one
 * table. read() turns the stored clipping distances into slider positions from 0 to 1, packs two
 * conversation switches into bits and asks detectPreset() which column of the table the file
 * matches. writePreset() goes through forEachPresetValue(), so writing and detecting share the
 * same rows.
 */
#include "ui/BookOptions.h"

#include <algorithm>

#include "platform/win/Profile.h"

namespace {

// Index 0 to 3 of values holds presets 1 to 4. A row with compared false is written with the
// preset but ignored by detection, so changing that key alone leaves the preset recognised.
struct PresetKey {
    const char* key;
    const char* section;
    int values[BookOptions::PresetCount];
    bool compared;
};

// In the order they are written; "HiresSky" is the stored spelling of HiResSky.
constexpr PresetKey presetKeys[] = {
    {"MaxObjCullSize", "Performance", {10, 10, 10, 10}, true},
    {"CullStartDist", "Performance", {1000, 1000, 1000, 1000}, true},
    {"PoofFlames", "Performance", {0, 0, 1, 1}, true},
    {"TreeShadows", "Lighting", {0, 0, 1, 1}, true},
    {"LightQuality", "Lighting", {2, 2, 2, 3}, true},
    {"WaterShading", "Lighting", {0, 1, 1, 1}, true},
    {"SkipFrames", "Lighting", {4, 4, 2, 0}, true},
    {"AvatarSkipFrames", "Lighting", {4, 4, 2, 0}, true},
    {"MoveDelta", "Lighting", {50, 25, 10, 5}, false},
    {"NASoundCount", "Sound", {2, 2, 3, 4}, false},
    {"ASoundCount", "Sound", {3, 5, 7, 9}, true},
    {"HiresSky", "Performance", {0, 0, 0, 1}, false},
};

int readInt(const std::string& path, const char* section, const char* key, int fallback)
{
    return int(win::getPrivateProfileInt(section, key, fallback, path.c_str()));
}

} // namespace

BookOptions BookOptions::read(const std::string& iniPath, float currentMiddle, int masterPercent, int musicPercent,
                              int speechPercent)
{
    BookOptions options;
    const int middle = readInt(iniPath, "Performance", "MiddleClippingPlaneDistance", 2500);
    const int far = readInt(iniPath, "Performance", "FarClippingPlaneDistance", 3500);
    // The inverse of middleDistance(): 2500 gives 500 x 0.0005 = 0.25, and 1.25 x 2000 is 2500
    // again. Distances outside 2000 to 4000 are clamped.
    options.viewDistance = std::clamp(float(middle - 2000) * 0.0005f, 0.0f, 1.0f);
    // Relative to the middle distance passed in, not the one just read: 3500 over 2500 gives 0.4.
    options.terrainDistance = currentMiddle > 0.0f ? std::clamp(float(far) / currentMiddle - 1.0f, 0.0f, 1.0f) : 0.0f;
    options.conversationMode = (readInt(iniPath, "Conversation", "EnableText", 0) != 0 ? 1 : 0) |
                               (readInt(iniPath, "Conversation", "EnableAudio", 1) != 0 ? 2 : 0);
    options.avatarVoice = readInt(iniPath, "Conversation", "EnableConvoReplies", 1) != 0 ? 1 : 0;
    options.preset = detectPreset(iniPath);
    options.masterVolume = float(masterPercent) / 100.0f;
    options.musicVolume = float(musicPercent) / 100.0f;
    options.speechVolume = float(speechPercent) / 100.0f;
    return options;
}

int BookOptions::detectPreset(const std::string& iniPath)
{
    // ASoundCount differs in each column, so at most one preset can match. A missing key reads as
    // 0 and so equals a table value of 0.
    for (int preset = 1; preset <= PresetCount; ++preset) {
        const bool matches = std::all_of(std::begin(presetKeys), std::end(presetKeys), [&](const PresetKey& row) {
            return !row.compared || readInt(iniPath, row.section, row.key, 0) == row.values[preset - 1];
        });
        if (matches)
            return preset;
    }
    return 0;
}

void BookOptions::forEachPresetValue(int preset, const std::function<void(const char*, const char*, int)>& f)
{
    if (preset < 1 || preset > PresetCount)
        return;
    for (const PresetKey& row : presetKeys)
        f(row.section, row.key, row.values[preset - 1]);
}

void BookOptions::writePreset(const std::string& iniPath, int preset)
{
    forEachPresetValue(preset, [&](const char* section, const char* key, int value) {
        win::writePrivateProfileString(section, key, std::to_string(value).c_str(), iniPath.c_str());
    });
}
