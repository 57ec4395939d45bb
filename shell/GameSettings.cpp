/*
 * Ties the fields of a settings object to section and key names of options.ini and moves their
 * values between memory and that file. One table of rows drives both directions, so its order is
 * the order of reading and of writing. The path must be located before anything is read, and
 * reading must come before saving, because it is reading that gives the settings their section and
 * key names. Failed writes are gathered per pass and reported once, while the values in memory
 * stay usable.
 */
#include "shell/GameSettings.h"

#include "platform/win/FileSystem.h"
#include "platform/win/Profile.h"
#include "platform/win/System.h"
#include "shell/SettingLimits.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Stores only the addresses of the fields and reads none of their values, which lets the same
// function build the global table at compile time and a table for another object at run time. A
// new setting needs a row here and a higher settingCount: with too few rows the array is filled up
// with null setting pointers, which readSettings and saveSettings would dereference.
constexpr SettingsTable rowsFor(GameSettings& s)
{
    return {{
        {"Interface", "Current_Keymap", &s.currentKeymap, 0},
        {"Interface", "QuickSpellTargeting", &s.quickSpellTargeting, 0},
        {"Performance", "CameraZoom", &s.cameraZoom, 0},
        {"Performance", "CameraDistance", &s.cameraDistance, 0},
        {"Performance", "FarClippingPlaneDistance", &s.farClippingPlaneDistance, 0},
        {"Performance", "MiddleClippingPlaneDistance", &s.middleClippingPlaneDistance, 0},
        {"Performance", "DungeonClippingPlaneDistance", &s.dungeonClippingPlaneDistance, 0},
        {"Performance", "MaxObjCullSize", &s.maxObjCullSize, 0},
        {"Performance", "CullStartDist", &s.cullStartDist, 0},
        {"Performance", "Use16BitTextures", &s.use16BitTextures, 0},
        {"Performance", "UseCompressedTextures", &s.useCompressedTextures, 0},
        {"Performance", "MaximumPortalRange", &s.maximumPortalRange, 0},
        {"Performance", "PoofFlames", &s.poofFlames, 0},
        {"Performance", "PoofOptimize", &s.poofOptimize, 0},
        {"Performance", "HiResSky", &s.hiResSky, 0},
        {"Performance", "DeadPoolLifeTime", &s.deadPoolLifeTime, 0},
        {"Performance", "DeadPoolSize", &s.deadPoolSize, 0},
        {"Performance", "DisplayMetrics", &s.displayMetrics, 0},
        {"Performance", "MaxProcessPercent", &s.maxProcessPercent, 0},
        {"Performance", "MaxMeshesPerFrame", &s.maxMeshesPerFrame, 0},
        {"Performance", "MeshCacheDeadTime", &s.meshCacheDeadTime, 0},
        {"Performance", "MeshCacheMemorySize", &s.meshCacheMemorySize, 0},
        {"Performance", "MaxInstancesPerFrame", &s.maxInstancesPerFrame, 0},
        {"Performance", "UseTerrainDetailLevels", &s.useTerrainDetailLevels, 0},
        {"Sound", "DeviceName", &s.deviceName, 0},
        {"Sound", "SoundEnabled", &s.soundEnabled, 0},
        {"Sound", "SpeakerConfig", &s.speakerConfig, 0},
        {"Sound", "SpeakerGeometry", &s.speakerGeometry, 0},
        {"Sound", "NASoundCount", &s.naSoundCount, 0},
        {"Sound", "ASoundCount", &s.aSoundCount, 0},
        {"Sound", "Enable3D", &s.enable3D, 0},
        {"Sound", "Falloff2D", &s.falloff2D, 0},
        {"Sound", "AvatarOffset", &s.avatarOffset, 0},
        {"Sound", "StreamDuration", &s.streamDuration, 0},
        {"Sound", "EnableAcoustics", &s.enableAcoustics, 0},
        {"Sound", "MasterVolume", &s.masterVolume, 0},
        {"Sound", "MusicVolume", &s.musicVolume, 0},
        {"Sound", "SpeechVolume", &s.speechVolume, 0},
        {"Sound", "SkipFrames", &s.soundSkipFrames, 0},
        {"Sound", "UseNotify", &s.useNotify, 0},
        {"Sound", "DebugStreamers", &s.debugStreamers, 0},
        {"Sound", "CrackleOffset", &s.crackleOffset, 0},
        {"Sound", "MinDist", &s.minDist, 0},
        {"Sound", "Rolloff", &s.rolloff, 0},
        {"Sound", "UseSFXCache", &s.useSfxCache, 0},
        {"Sound", "SFXCacheUsesPool", &s.sfxCacheUsesPool, 0},
        {"Sound", "SFXCacheSize", &s.sfxCacheSize, 0},
        {"Sound", "SFXCacheExpireTime", &s.sfxCacheExpireTime, 0},
        {"Conversation", "EnableAudio", &s.enableAudio, 0},
        {"Conversation", "EnableText", &s.enableText, 0},
        {"Conversation", "EnableConvoReplies", &s.enableConvoReplies, 0},
        {"Lighting", "Flicker", &s.flicker, 0},
        {"Lighting", "FlickerRange", &s.flickerRange, 0},
        {"Lighting", "MaxCount", &s.maxCount, 0},
        {"Lighting", "SkipFrames", &s.lightingSkipFrames, 0},
        {"Lighting", "AvatarSkipFrames", &s.avatarSkipFrames, 0},
        {"Lighting", "MoveDelta", &s.moveDelta, 0},
        {"Lighting", "LightQuality", &s.lightQuality, 0},
        {"Lighting", "WaterShading", &s.waterShading, 0},
        {"Lighting", "TreeShadows", &s.treeShadows, 0},
        {"Demo", "testingSkygates", &s.testingSkygates, 0},
        {"Game", "KeyboardMouseDistance", &s.keyboardMouseDistance, 0},
        {"Game", "DefaultToWalking", &s.defaultToWalking, 0},
        {"Game", "StartTimeOfDay", &s.startTimeOfDay, 0},
        {"Game", "TooltipDelayTime", &s.tooltipDelayTime, 0},
        {"Game", "TooltipDisplayTime", &s.tooltipDisplayTime, 0},
        {"Game", "Game Rasterizer", &s.gameRasterizer, 0},
        {"Game", "PromptForDevice", &s.promptForDevice, 0},
        {"Game", "GameScreenWidth", &s.gameScreenWidth, 0},
        {"Game", "GameScreenHeight", &s.gameScreenHeight, 0},
        {"Game", "GameScreenDepth", &s.gameScreenDepth, 0},
        {"Game", "GameMipMapLevel", &s.gameMipMapLevel, 0},
        {"Game", "DDGUID", &s.ddGuid, 0},
        {"Game", "D3DGUID", &s.d3dGuid, 0},
        {"Game", "MultiPassChromakey", &s.multiPassChromakey, 0},
        {"Game", "Show GUI", &s.showGui, 0},
        {"Game", "MoviePath", &s.moviePath, 0},
        {"Game", "LODScale", &s.lodScale, 0},
        {"Game", "LODsFromAvatar", &s.lodsFromAvatar, 0},
        {"Game", "IgnoreZforLODs", &s.ignoreZforLods, 0},
        {"Game", "AttackHoldDuration", &s.attackHoldDuration, 0},
        {"Game", "Start", &s.start, 0},
        {"Game", "SaveStatePath", &s.saveStatePath, 0},
        {"Game", "Language", &s.language, 0},
        {"Game", "SpeedFactor", &s.speedFactor, 0},
        {"Game", "DisableWinKey", &s.disableWinKey, 0},
        {"Game", "Force4444Alpha", &s.force4444Alpha, 0},
        {"System", "TrapErrors", &s.trapErrors, 0},
        {"System", "ShowErrors", &s.showErrors, 0},
        {"System", "AutomaticMonoScreen", &s.automaticMonoScreen, 0},
        {"System", "MoveSysMonoType", &s.moveSysMonoType, 0},
        {"System", "drawCollisionCylinders", &s.drawCollisionCylinders, 0},
        {"System", "WarnSpeedLimits", &s.warnSpeedLimits, 0},
        {"System", "WarnPolyLimit", &s.warnPolyLimit, 0},
        {"System", "WarnMeshNumLimit", &s.warnMeshNumLimit, 0},
        {"System", "WarnMeshRAMLimit", &s.warnMeshRamLimit, 0},
        {"System", "TerrainGridColor", &s.terrainGridColor, 0},
        {"System", "TerrainLODTextures", &s.terrainLodTextures, 0},
        {"System", "TintProblemChunkCrossingItems", &s.tintProblemChunkCrossingItems, 0},
        {"Video", "GammaRed", &s.gammaRed, 0},
        {"Video", "GammaGreen", &s.gammaGreen, 0},
        {"Video", "GammaBlue", &s.gammaBlue, 0},
    }};
}

// Cuts text that is too long instead of overrunning the array, and ends it with a zero. Bytes
// after that zero keep their old content.
template <std::size_t N>
void copyText(char (&to)[N], std::string_view from)
{
    // With N = 4, "abc" has size 3 and is copied whole, while "abcdef" is cut to N - 1 = 3
    // characters, so to[n] is at most the last element.
    const std::size_t n = from.size() < N ? from.size() : N - 1;
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Counts failed writes of one pass and reports the first on standard error.
class WriteFailures {
public:
    // Keeps the pointer, not a copy of the text, so the path must outlive the object. Both users
    // pass the iniPath buffer of the settings they work on.
    explicit WriteFailures(const char* iniPath) : iniPath_(iniPath) {}

    void note(bool written)
    {
        // A later success does not clear the flag, so one failure marks the whole pass as failed.
        if (written || reported_)
            return;
        reported_ = true;
        std::fprintf(stderr, "Cannot write the settings file \"%s\"; settings changes last for this session only.\n",
                     iniPath_);
    }

    bool any() const { return reported_; }

private:
    const char* iniPath_;
    bool reported_ = false;
};

// The clipping distances within what the settings editor offers (far and middle 1 to 50000,
// dungeon 1 to 10000): the view and the sky take them as whole numbers.
void limitClippingDistances(GameSettings& s)
{
    // Needs the key fields that readSettings fills, since the key is passed along with the value.
    IntSetting* const limited[] = {&s.farClippingPlaneDistance, &s.middleClippingPlaneDistance,
                                   &s.dungeonClippingPlaneDistance};
    // Changes the values in memory without writing them, so the file keeps its own number until
    // the settings are next saved.
    for (IntSetting* setting : limited)
        setting->value = SettingLimits::clamped(setting->key, setting->value, 1,
                                                setting == &s.dungeonClippingPlaneDistance ? 10000 : 50000);
}

} // namespace

// Both objects are initialized at compile time, so constructors of other global objects can
// already use the defaults and the table, whatever order they run in.
constinit GameSettings gameSettings;
constinit const SettingsTable settingsTable = rowsFor(gameSettings);

// The rows point into the given object, which must therefore live as long as the table is used.
SettingsTable makeSettingsTable(GameSettings& settings) { return rowsFor(settings); }

void loadSettings(GameSettings& settings)
{
    // Has to come first, because readSettings takes the path of the file from iniPath.
    locateSettingsFile(settings);
    readSettings(settings);
}

void locateSettingsFile(GameSettings& settings) { locateSettingsFile(settings, win::getCommandLine()); }

void locateSettingsFile(GameSettings& settings, std::string_view commandLine)
{
    // Views into commandLine are enough here, since the parts that are kept are copied into the
    // settings below.
    std::string_view program;
    if (!commandLine.empty() && commandLine.front() == '"') {
        // The opening quote goes first, so that the search finds the closing one: "/games/my
        // game/run" -x gives /games/my game/run. Without a closing quote the rest of the line is
        // taken.
        commandLine.remove_prefix(1);
        program = commandLine.substr(0, commandLine.find('"'));
    } else {
        program = commandLine.substr(0, commandLine.find(' '));
    }

    std::string drive, folder, name, extension;
    win::splitPath(program, drive, folder, name, extension);
    // The added slash makes the last part of the current directory count as folder. Without it,
    // /home/game would split into the folder /home/ and the name game.
    if (folder.empty())
        win::splitPath(win::getCurrentDirectory() + "/", drive, folder, name, extension);
    const std::string programFolder = drive + folder;
    copyText(settings.programFolder, programFolder);
    copyText(settings.iniPath, programFolder + "options.ini");
}

void readSettings(GameSettings& settings)
{
    // Built for the object passed in, which need not be the global one.
    const SettingsTable table = rowsFor(settings);
    const char* path = settings.iniPath;
    WriteFailures failures(path);
    for (const SettingDescriptor& row : table) {
        Setting& setting = *row.setting;
        // The names must be in the setting before any write below, because write is given nothing
        // but the path.
        copyText(setting.section, row.section);
        copyText(setting.key, row.key);
        if (setting.kind == Setting::Integer) {
            IntSetting& entry = static_cast<IntSetting&>(setting);
            // The default is whatever the object holds at this moment. On a second read of the
            // same object, a missing key therefore keeps the current value, not the one from the
            // class.
            const std::int32_t defaultValue = entry.value;
            // The unsigned result is cast back so that the marker compares as -1. A key stored as
            // -1 looks the same as a missing one; tooltipDisplayTime, whose default is -1, ends up
            // as -1 either way.
            const auto read = static_cast<std::int32_t>(win::getPrivateProfileInt(row.section, row.key, -1, path));
            if (read == -1) {
                entry.value = defaultValue;
                failures.note(entry.write(path));
            } else {
                entry.value = read;
            }
        } else {
            // The cast relies on kind: a setting that is not Integer has to be a StringSetting.
            StringSetting& entry = static_cast<StringSetting&>(setting);
            char text[StringSetting::capacity];
            win::getPrivateProfileString(row.section, row.key, "undefined", text, sizeof text, path);
            // The value still holds its default here, so writing the entry stores that default in
            // the file.
            if (strcasecmp(text, "undefined") == 0)
                failures.note(entry.write(path));
            else
                copyText(entry.value, text);
        }
    }
    // Runs after the loop, when the three distances have been read and their keys filled in.
    limitClippingDistances(settings);
}

bool saveSettings(GameSettings& settings)
{
    // A failed row does not stop the pass: the remaining rows are still tried, and the result is
    // false if at least one failed.
    WriteFailures failures(settings.iniPath);
    for (const SettingDescriptor& row : rowsFor(settings))
        failures.note(row.setting->write(settings.iniPath));
    return !failures.any();
}
