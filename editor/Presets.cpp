/*
 * Supplies the machine presets as data and writes them into an options file. PresetValues() builds
 * the list of a preset, PresetQuestion() the text that asks about it, and ApplyPreset() stores the
 * list entry by entry. The first two need the same screen argument, or the low-end text would name
 * another resolution than the one written. The numbers in the texts are typed separately from
 * those in the lists, so a changed value has to be changed in both places.
 */
#include "editor/Presets.h"

#include "editor/COptionsFile.h"

namespace {

// Slot numbers as COptionsFile defines them; the lists below pair each key with one of these.
constexpr int P = COptionsFile::Performance;
constexpr int S = COptionsFile::Sound;
constexpr int L = COptionsFile::Lighting;
constexpr int G = COptionsFile::Game;

} // namespace

// Each call builds a new list, so the caller may keep or alter it; the keys point at string
// literals, which stay valid for the whole run. Only LowEnd looks at screen: the other two presets
// set 1024 x 768 at 32 bits whatever it holds.
std::vector<PresetValue> PresetValues(Preset preset, const std::optional<DisplayMode>& screen)
{
    switch (preset) {
    case Preset::LowEnd: {
        std::vector<PresetValue> values = {
            {P, "FarClippingPlaneDistance", 3500}, {P, "MiddleClippingPlaneDistance", 2500},
            {P, "DungeonClippingPlaneDistance", 2000}, {P, "PoofOptimize", 3}, {P, "HiResSky", 0},
            {P, "MeshCacheMemorySize", 24000000}, {P, "CameraDistance", 400}, {S, "SpeakerConfig", 1},
            {S, "ASoundCount", 1}, {S, "NASoundCount", 2}, {S, "Enable3D", 0}, {S, "StreamDuration", 3000},
            {S, "EnableAcoustics", 0}, {L, "Flicker", 0}, {L, "MaxCount", 10}, {L, "LightQuality", 0},
            {L, "WaterShading", 0}, {L, "TreeShadows", 0}, {G, "GameMipMapLevel", 0},
        };
        // Without a screen the list stays at its 19 fixed values; with one it grows to 22.
        if (screen) {
            values.push_back({G, "GameScreenWidth", screen->width});
            values.push_back({G, "GameScreenHeight", screen->height});
            values.push_back({G, "GameScreenDepth", screen->bitsPerPixel});
        }
        return values;
    }
    // There is no CameraDistance entry here, so the 400 that LowEnd sets is not replaced by
    // applying this list.
    case Preset::HighEnd:
        return {
            {P, "FarClippingPlaneDistance", 5000}, {P, "MiddleClippingPlaneDistance", 3000},
            {P, "DungeonClippingPlaneDistance", 3000}, {P, "PoofOptimize", 3}, {P, "HiResSky", 1},
            {P, "MeshCacheMemorySize", 24000000}, {S, "SpeakerConfig", 4}, {S, "ASoundCount", 2},
            {S, "NASoundCount", 3}, {S, "Enable3D", 1}, {S, "StreamDuration", 3000}, {S, "EnableAcoustics", 1},
            {L, "Flicker", 1}, {L, "MaxCount", 75}, {L, "LightQuality", 3}, {L, "WaterShading", 1},
            {L, "TreeShadows", 1}, {G, "GameMipMapLevel", 2}, {G, "GameScreenWidth", 1024},
            {G, "GameScreenHeight", 768}, {G, "GameScreenDepth", 32},
        };
    // With 12 values this is the shortest list, and it has no lighting keys.
    case Preset::Geforce:
        return {
            {P, "FarClippingPlaneDistance", 4460}, {P, "MiddleClippingPlaneDistance", 2230},
            {P, "MeshCacheMemorySize", 40000000}, {S, "SpeakerConfig", 2}, {S, "Enable3D", 0},
            {S, "StreamDuration", 3000}, {S, "EnableAcoustics", 0}, {G, "Force4444Alpha", 0},
            {G, "GameMipMapLevel", 3}, {G, "GameScreenWidth", 1024}, {G, "GameScreenHeight", 768},
            {G, "GameScreenDepth", 32},
        };
    }
    // Reached only with a value outside the enumerators; the empty list then makes ApplyPreset()
    // write nothing.
    return {};
}

std::string PresetQuestion(Preset preset, const std::optional<DisplayMode>& screen)
{
    switch (preset) {
    case Preset::LowEnd: {
        std::string text =
            "Load Low-End Configuration ?\n-------------------------------------------------\n\nThe following settings "
            "will be set:\n\nFarClippingPlaneDistance = 3500\nMiddleClippingPlaneDistance = 2500\n"
            "DungeonClippingPlaneDistance = 2000                \nCameraDistance = 400\nPoofOptimize = 3\nHiResSky = 0\n"
            "MeshCacheMemorySize = 24000000\n\nSpeakerConfig = 1\nNASoundCount = 2\nASoundCount = 1 \nEnable3D = 0\n"
            "StreamDuration = 3000\nEnableAcoustics = 0\n\nFlicker = 0\nMaxCount = 10\nLightQuality = 0\n"
            "WaterShading = 0\nTreeShadows = 0\n\nGameMipMapLevel=0\n";
        // Follows the same condition as PresetValues(), so the screen lines appear only when those
        // three keys are going to be written.
        if (screen)
            text += "GameScreenWidth = " + std::to_string(screen->width) + "\nGameScreenHeight = " +
                    std::to_string(screen->height) + "\nGameScreenDepth = " + std::to_string(screen->bitsPerPixel) + "\n";
        return text;
    }
    case Preset::HighEnd:
        return "Load High-End Configuration ?\n------------------------------------------------\n\nThe following settings "
               "will be set:\n\nFarClippingPlaneDistance = 5000\nMiddleClippingPlaneDistance = 3000\n"
               "DungeonClippingPlaneDistance = 3000                \nPoofOptimize = 3\nHiResSky = 1\n"
               "MeshCacheMemorySize = 24000000\n\nSpeakerConfig = 4\nNASoundCount = 3\nASoundCount = 2 \nEnable3D = 1\n"
               "StreamDuration = 3000\nEnableAcoustics = 1\n\nFlicker = 1\nMaxCount = 75\nLightQuality = 3\n"
               "WaterShading = 1\nTreeShadows = 1\n\nGameScreenWidth=1024\nGameScreenHeight=768\nGameScreenDepth=32\n"
               "GameMipMapLevel=2\n";
    case Preset::Geforce:
        return "Load Geforce-End Configuration ?\n---------------------------------------------------\n\nThe following "
               "settings will be set (the current settings will be LOST):\n\nFarClippingPlaneDistance = 4460\n"
               "MiddleClippingPlaneDistance = 2230\nMeshCacheMemorySize = 40000000\n\nSpeakerConfig = 2\nEnable3D = 0\n"
               "StreamDuration = 3000\n\nForce4444Alpha = 0\nGameMipMapLevel=3\n";
    }
    return {};
}

// SetInteger() takes the key before the slot, the reverse of the member order in PresetValue.
void ApplyPreset(COptionsFile& file, const std::vector<PresetValue>& values)
{
    for (const PresetValue& value : values)
        file.SetInteger(value.key, value.slot, value.value);
}
