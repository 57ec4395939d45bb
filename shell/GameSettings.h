#pragma once
// The game's settings: one global object holding every value of options.ini, and the table that
// fixes the order in which they are read and written. Code reads a value as, for example,
// gameSettings.trapErrors.value (an int) or gameSettings.start.value (a zero-terminated text).

#include "shell/Setting.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct SettingDescriptor {
    char section[32];
    char key[32];
    Setting* setting;
    std::uint32_t reserved; // always 0, read by nothing
};

class GameSettings {
public:
    static constexpr std::size_t pathSize = 4096;

    char iniPath[pathSize] = {};       // POSIX path of options.ini
    char programFolder[pathSize] = {}; // the program's folder, ending in a separator

    StringSetting currentKeymap{"default.kmp"};
    IntSetting quickSpellTargeting{1};

    IntSetting cameraZoom{600};
    IntSetting cameraDistance{400};
    IntSetting farClippingPlaneDistance{5000};
    IntSetting middleClippingPlaneDistance{3500};
    IntSetting dungeonClippingPlaneDistance{2000};
    IntSetting maxObjCullSize{60};
    IntSetting cullStartDist{1000};
    IntSetting use16BitTextures{0};
    IntSetting useCompressedTextures{0};
    IntSetting maximumPortalRange{1000};
    IntSetting poofFlames{0};
    IntSetting poofOptimize{0};
    IntSetting hiResSky{0};
    IntSetting deadPoolLifeTime{60};
    IntSetting deadPoolSize{32};
    IntSetting displayMetrics{0};
    HiddenIntSetting maxProcessPercent{5};
    IntSetting maxMeshesPerFrame{2};
    IntSetting meshCacheDeadTime{15};
    IntSetting meshCacheMemorySize{6291456};
    IntSetting maxInstancesPerFrame{5};
    IntSetting useTerrainDetailLevels{1};

    StringSetting deviceName{"Primary"};
    HiddenIntSetting soundEnabled{1};
    IntSetting speakerConfig{1};
    IntSetting speakerGeometry{1};
    IntSetting naSoundCount{5};
    IntSetting aSoundCount{5};
    IntSetting enable3D{1};
    IntSetting falloff2D{300};
    IntSetting avatarOffset{10};
    IntSetting streamDuration{1000};
    IntSetting enableAcoustics{0};
    IntSetting masterVolume{100};
    IntSetting musicVolume{75};
    IntSetting speechVolume{100};
    IntSetting soundSkipFrames{4};
    IntSetting useNotify{0};
    IntSetting debugStreamers{0};
    IntSetting crackleOffset{50};
    StringSetting minDist{"1.0"};
    StringSetting rolloff{"1.0"};
    IntSetting useSfxCache{1};
    IntSetting sfxCacheUsesPool{1};
    IntSetting sfxCacheSize{3072};
    IntSetting sfxCacheExpireTime{30000};

    IntSetting enableAudio{1};
    IntSetting enableText{1};
    IntSetting enableConvoReplies{0};

    IntSetting flicker{0};
    IntSetting flickerRange{500};
    IntSetting maxCount{100};
    IntSetting lightingSkipFrames{2};
    IntSetting avatarSkipFrames{2};
    IntSetting moveDelta{10};
    IntSetting lightQuality{2};
    IntSetting waterShading{1};
    IntSetting treeShadows{1};

    HiddenIntSetting testingSkygates{0};

    IntSetting keyboardMouseDistance{30};
    IntSetting defaultToWalking{1};
    IntSetting startTimeOfDay{1500}; // HHMM
    HiddenIntSetting tooltipDelayTime{0};
    HiddenIntSetting tooltipDisplayTime{-1};
    IntSetting gameRasterizer{3}; // 2 Direct3D 7, 3 Glide, 4 Direct3D 6
    IntSetting promptForDevice{0};
    IntSetting gameScreenWidth{640};
    IntSetting gameScreenHeight{480};
    IntSetting gameScreenDepth{16};
    IntSetting gameMipMapLevel{1};
    StringSetting ddGuid{"0,0,0,0,0,0,0,0,0,0,0"};
    StringSetting d3dGuid{"2229681632,18090,4559,129,111,0,0,192,32,21,110"};
    IntSetting multiPassChromakey{2};
    IntSetting showGui{0};
    StringSetting moviePath{".\\movies"};
    StringSetting lodScale{"1.0"};
    IntSetting lodsFromAvatar{1};
    IntSetting ignoreZforLods{1};
    IntSetting attackHoldDuration{2000};
    StringSetting start{"0"}; // a character file, used only when longer than five characters
    StringSetting saveStatePath{"0"};
    StringSetting language{"En"};
    HiddenIntSetting speedFactor{1};
    IntSetting disableWinKey{1};
    IntSetting force4444Alpha{0};

    IntSetting trapErrors{1};
    IntSetting showErrors{0};
    HiddenIntSetting automaticMonoScreen{0};
    HiddenIntSetting moveSysMonoType{0};
    HiddenIntSetting drawCollisionCylinders{0};
    HiddenIntSetting warnSpeedLimits{0};
    HiddenIntSetting warnPolyLimit{2500};
    HiddenIntSetting warnMeshNumLimit{250};
    HiddenIntSetting warnMeshRamLimit{3145728};
    HiddenIntSetting terrainGridColor{255};
    HiddenIntSetting terrainLodTextures{1};
    HiddenIntSetting tintProblemChunkCrossingItems{0};

    StringSetting gammaRed{"1.0"};
    StringSetting gammaGreen{"1.0"};
    StringSetting gammaBlue{"1.0"};
};

constexpr std::size_t settingCount = 102;
using SettingsTable = std::array<SettingDescriptor, settingCount>;

// The rows for one settings object, in reading and writing order.
SettingsTable makeSettingsTable(GameSettings& settings);

extern GameSettings gameSettings;
extern const SettingsTable settingsTable; // the rows of gameSettings

// locateSettingsFile, then readSettings. Called once by the program entry.
void loadSettings(GameSettings& settings);

// Fills iniPath and programFolder from the program path of the process command line.
void locateSettingsFile(GameSettings& settings);
// The same from a given command line: the program path is the first token (quoted or up to the
// first blank); without a folder, the current folder is taken.
void locateSettingsFile(GameSettings& settings, std::string_view commandLine);

// Reads every key in table order. A missing visible key (an integer -1, a text "undefined" in any
// case) keeps its default, which is written back; a file that cannot be written is reported once
// on standard error and the values stay in memory.
void readSettings(GameSettings& settings);

// Writes every setting in table order (hidden ones write nothing); false when a write failed,
// which is reported once on standard error.
bool saveSettings(GameSettings& settings);
