/*
 * Checks how the game's settings are found, read from options.ini and written back. A test locates
 * the file with locateSettingsFile, which sets the path that readSettings and saveSettings work
 * on, and so has to come first. It then compares the values in memory with the file, read both
 * through the profile functions and as raw bytes. A text table of the expected keys and defaults,
 * in reading order, serves as the reference for the program's own table. The fixture gives each
 * test its own temporary folder, and readFresh stands for a later start of the game on the same
 * file.
 */
#include "shell/GameSettings.h"

#include "core/CrashBox.h"

#include "platform/win/Profile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using testsupport::readWholeFile;
using testsupport::TempDir;
using testsupport::writeWholeFile;

namespace {

// One line of the expected table, split up. Rows are matched to the program's settings by
// position, so their order counts as much as their contents.
struct Row {
    std::string section;
    std::string key;
    bool isString = false;
    std::string defaultText;
    // A hidden setting is read when its key is in the file, but its default is not written there.
    // The hidden rows in the table are all integers.
    bool hidden = false;
};

// section|key|kind (i or s)|default|h for hidden, in reading order.
constexpr const char* expectedTable = R"(Interface|Current_Keymap|s|default.kmp|
Interface|QuickSpellTargeting|i|1|
Performance|CameraZoom|i|600|
Performance|CameraDistance|i|400|
Performance|FarClippingPlaneDistance|i|5000|
Performance|MiddleClippingPlaneDistance|i|3500|
Performance|DungeonClippingPlaneDistance|i|2000|
Performance|MaxObjCullSize|i|60|
Performance|CullStartDist|i|1000|
Performance|Use16BitTextures|i|0|
Performance|UseCompressedTextures|i|0|
Performance|MaximumPortalRange|i|1000|
Performance|PoofFlames|i|0|
Performance|PoofOptimize|i|0|
Performance|HiResSky|i|0|
Performance|DeadPoolLifeTime|i|60|
Performance|DeadPoolSize|i|32|
Performance|DisplayMetrics|i|0|
Performance|MaxProcessPercent|i|5|h
Performance|MaxMeshesPerFrame|i|2|
Performance|MeshCacheDeadTime|i|15|
Performance|MeshCacheMemorySize|i|6291456|
Performance|MaxInstancesPerFrame|i|5|
Performance|UseTerrainDetailLevels|i|1|
Sound|DeviceName|s|Primary|
Sound|SoundEnabled|i|1|h
Sound|SpeakerConfig|i|1|
Sound|SpeakerGeometry|i|1|
Sound|NASoundCount|i|5|
Sound|ASoundCount|i|5|
Sound|Enable3D|i|1|
Sound|Falloff2D|i|300|
Sound|AvatarOffset|i|10|
Sound|StreamDuration|i|1000|
Sound|EnableAcoustics|i|0|
Sound|MasterVolume|i|100|
Sound|MusicVolume|i|75|
Sound|SpeechVolume|i|100|
Sound|SkipFrames|i|4|
Sound|UseNotify|i|0|
Sound|DebugStreamers|i|0|
Sound|CrackleOffset|i|50|
Sound|MinDist|s|1.0|
Sound|Rolloff|s|1.0|
Sound|UseSFXCache|i|1|
Sound|SFXCacheUsesPool|i|1|
Sound|SFXCacheSize|i|3072|
Sound|SFXCacheExpireTime|i|30000|
Conversation|EnableAudio|i|1|
Conversation|EnableText|i|1|
Conversation|EnableConvoReplies|i|0|
Lighting|Flicker|i|0|
Lighting|FlickerRange|i|500|
Lighting|MaxCount|i|100|
Lighting|SkipFrames|i|2|
Lighting|AvatarSkipFrames|i|2|
Lighting|MoveDelta|i|10|
Lighting|LightQuality|i|2|
Lighting|WaterShading|i|1|
Lighting|TreeShadows|i|1|
Demo|testingSkygates|i|0|h
Game|KeyboardMouseDistance|i|30|
Game|DefaultToWalking|i|1|
Game|StartTimeOfDay|i|1500|
Game|TooltipDelayTime|i|0|h
Game|TooltipDisplayTime|i|-1|h
Game|Game Rasterizer|i|3|
Game|PromptForDevice|i|0|
Game|GameScreenWidth|i|640|
Game|GameScreenHeight|i|480|
Game|GameScreenDepth|i|16|
Game|GameMipMapLevel|i|1|
Game|DDGUID|s|0,0,0,0,0,0,0,0,0,0,0|
Game|D3DGUID|s|2229681632,18090,4559,129,111,0,0,192,32,21,110|
Game|MultiPassChromakey|i|2|
Game|Show GUI|i|0|
Game|MoviePath|s|.\movies|
Game|LODScale|s|1.0|
Game|LODsFromAvatar|i|1|
Game|IgnoreZforLODs|i|1|
Game|AttackHoldDuration|i|2000|
Game|Start|s|0|
Game|SaveStatePath|s|0|
Game|Language|s|En|
Game|SpeedFactor|i|1|h
Game|DisableWinKey|i|1|
Game|Force4444Alpha|i|0|
System|TrapErrors|i|1|
System|ShowErrors|i|0|
System|AutomaticMonoScreen|i|0|h
System|MoveSysMonoType|i|0|h
System|drawCollisionCylinders|i|0|h
System|WarnSpeedLimits|i|0|h
System|WarnPolyLimit|i|2500|h
System|WarnMeshNumLimit|i|250|h
System|WarnMeshRAMLimit|i|3145728|h
System|TerrainGridColor|i|255|h
System|TerrainLODTextures|i|1|h
System|TintProblemChunkCrossingItems|i|0|h
Video|GammaRed|s|1.0|
Video|GammaGreen|s|1.0|
Video|GammaBlue|s|1.0|
)";

std::vector<Row> expectedRows()
{
    std::vector<Row> rows;
    std::istringstream in(expectedTable);
    std::string line;
    // The table text ends with a line end, so the loop yields no empty row after the last one.
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '|'))
            fields.push_back(cell);
        // Reading up to a bar yields no cell after the last bar, so a visible row has four cells.
        // The fifth is filled in empty here, which makes fields[4] valid and the row not hidden.
        fields.resize(5);
        rows.push_back({fields[0], fields[1], fields[2] == "s", fields[3], fields[4] == "h"});
    }
    return rows;
}

// The kind decides which cast is valid, so a setting whose kind did not match its type would be
// misread here.
std::string valueText(const Setting& setting)
{
    if (setting.kind == Setting::Integer)
        return std::to_string(static_cast<const IntSetting&>(setting).value);
    return static_cast<const StringSetting&>(setting).value;
}

// Looks at the file apart from any settings object. The fallback "(missing)" tells an absent key
// from one with an empty value. The buffer holds 99 characters and the terminator, so longer
// values come back cut.
std::string profileString(const std::string& path, const std::string& section, const std::string& key)
{
    char out[100];
    win::getPrivateProfileString(section.c_str(), key.c_str(), "(missing)", out, sizeof out, path.c_str());
    return out;
}

// A settings object with its defaults, its file in a fresh temporary folder.
class SettingsTest : public ::testing::Test {
protected:
    // Locates the file but does not read it, so a test can put its own file in place first. The
    // program path is quoted and followed by an argument, which must not end up in the folder.
    SettingsTest() { locateSettingsFile(*settings, "\"" + dir.path() + "/q7\" -arg"); }

    // Built from the folder and not from the settings object, so it can also check the path that
    // was located.
    std::string iniPath() const { return dir.file("options.ini"); }

    // Reads into a fresh object, as a new start of the game would.
    std::unique_ptr<GameSettings> readFresh()
    {
        // Starts from defaults, so a value that differs from its default can only have come from
        // the file.
        auto fresh = std::make_unique<GameSettings>();
        locateSettingsFile(*fresh, "\"" + dir.path() + "/q7\"");
        readSettings(*fresh);
        return fresh;
    }

    // Declared before the settings, so the folder exists before the constructor body uses its
    // path.
    TempDir dir;
    std::unique_ptr<GameSettings> settings = std::make_unique<GameSettings>();
};

TEST_F(SettingsTest, TableAndStaticDefaultsAreTheGamesOwn)
{
    const std::vector<Row> rows = expectedRows();
    // Stops the test on a difference, because the loop indexes rows by the program's count.
    ASSERT_EQ(rows.size(), settingCount);
    for (std::size_t i = 0; i < settingCount; ++i) {
        const Row& row = rows[i];
        const SettingDescriptor& d = settingsTable[i];
        SCOPED_TRACE(row.section + "/" + row.key);
        EXPECT_EQ(d.section, row.section);
        EXPECT_EQ(d.key, row.key);
        EXPECT_EQ(d.reserved, 0u);
        EXPECT_EQ(d.setting->kind, row.isString ? Setting::String : Setting::Integer);
        // Hidden is a matter of the setting's type, not a flag in the descriptor.
        EXPECT_EQ(dynamic_cast<const HiddenIntSetting*>(d.setting) != nullptr, row.hidden);
        // A settings object holds its defaults before anything reads the file (the global one has
        // read the files of the games run before this test).
        EXPECT_EQ(valueText(*makeSettingsTable(*settings)[i].setting), row.defaultText);
        // The static table points into the global settings object; makeSettingsTable builds the
        // same table for whichever object it is given.
        EXPECT_EQ(makeSettingsTable(gameSettings)[i].setting, d.setting);
    }
    // Sound and Lighting both have a key SkipFrames. They need separate members, or one section's
    // value would overwrite the other's.
    EXPECT_NE(&gameSettings.soundSkipFrames, &gameSettings.lightingSkipFrames);
}

TEST_F(SettingsTest, LocatesTheFileNextToTheProgram)
{
    EXPECT_STREQ(settings->iniPath, iniPath().c_str());
    EXPECT_STREQ(settings->programFolder, (dir.path() + "/").c_str());

    GameSettings other;
    // The quotes keep the blank inside the folder name, and the second quoted argument must not be
    // taken into the path. The folder keeps its final slash.
    locateSettingsFile(other, "\"/games/my q7/q7\" \"/x y\"");
    EXPECT_STREQ(other.programFolder, "/games/my q7/");
    // Without quotes the program path ends at the first blank.
    locateSettingsFile(other, "/games/q7/q7 -window");
    EXPECT_STREQ(other.iniPath, "/games/q7/options.ini");
    locateSettingsFile(other, "q7 -window"); // no folder: the current one
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The root folder already ends in a slash, so none is added for it.
    EXPECT_EQ(std::string(other.iniPath), std::string(cwd) + (std::string(cwd) == "/" ? "" : "/") + "options.ini");
}

// There is no file yet, so this start creates it. Memory and file must both hold the defaults,
// with the hidden keys absent from the file.
TEST_F(SettingsTest, FirstStartWritesEveryVisibleKeyWithItsDefault)
{
    readSettings(*settings);
    const std::vector<Row> rows = expectedRows();
    const SettingsTable table = makeSettingsTable(*settings);
    for (std::size_t i = 0; i < settingCount; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.section + "/" + row.key);
        EXPECT_EQ(table[i].setting->section, row.section);
        EXPECT_EQ(table[i].setting->key, row.key);
        EXPECT_EQ(valueText(*table[i].setting), row.defaultText);
        EXPECT_EQ(profileString(iniPath(), row.section, row.key), row.hidden ? "(missing)" : row.defaultText);
    }
    const std::string file = readWholeFile(iniPath());
    std::size_t keyLines = 0;
    for (std::size_t pos = 0; (pos = file.find('=', pos)) != std::string::npos; ++pos)
        ++keyLines;
    // None of the defaults contains an equals sign, so each one found is a key line. The table has
    // 102 rows, 16 of them hidden, which leaves 86.
    EXPECT_EQ(keyLines, 86u);
    // A search from the back limited to position 0 asks whether the file starts with this text. It
    // fixes the order of the keys, the CRLF line ends and the lack of blank lines between
    // sections.
    EXPECT_EQ(file.rfind("[Interface]\r\nCurrent_Keymap=default.kmp\r\nQuickSpellTargeting=1\r\n[Performance]\r\n", 0), 0u);

    // A second start finds every key and changes nothing.
    const auto again = readFresh();
    // Compared byte for byte, so even rewriting the same values in another layout would show.
    EXPECT_EQ(readWholeFile(iniPath()), file);
}

TEST_F(SettingsTest, UserEditsSurviveLaterStarts)
{
    readSettings(*settings);
    std::string file = readWholeFile(iniPath());
    // Replaces the first match. The ASSERT leaves the lambda alone, not the test, so a text that
    // is not found is reported and the later edits are still tried.
    const auto edit = [&](const std::string& from, const std::string& to) {
        const std::size_t at = file.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        file.replace(at, from.size(), to);
    };
    // Blanks around the equals sign are not part of the key or the value.
    edit("GameScreenWidth=640", "GameScreenWidth = 1024");
    // Keys match in any case, and the quotes around a value are taken off when it is read.
    edit("Start=0", "start=\"hero.chr\"");
    // A section name matches in any case too. If it did not, the next start would add a second
    // Video section and the comparison at the end would fail.
    edit("[Video]", "; my gamma\r\n[VIDEO]");
    // Longer than a text setting holds: 99 of the 120 characters are kept in memory, while the
    // file must keep them all.
    edit("GammaRed=1.0", "GammaRed=" + std::string(120, '7'));
    writeWholeFile(iniPath(), file);

    const auto s = readFresh();
    EXPECT_EQ(s->gameScreenWidth.value, 1024);
    EXPECT_STREQ(s->start.value, "hero.chr");
    EXPECT_EQ(std::string(s->gammaRed.value), std::string(99, '7'));
    // Reading leaves the user's spelling, spacing, comment and overlong value as they were, as no
    // key was missing.
    EXPECT_EQ(readWholeFile(iniPath()), file);
}

// One file before a start, with the value expected for one key in memory and in the file
// afterwards. The two can differ: "wide" reads as 0 but stays in the file.
struct EditCase {
    const char* what;
    // Empty means that no file exists when the settings are read.
    const char* file;
    const char* key; // member to check, as "section/key"
    const char* value;
    const char* fileValue; // afterwards in the file; "(missing)" when absent
};

TEST_F(SettingsTest, MissingValuesTakeTheirDefaults)
{
    // An integer counts as missing when it is empty, -1 or 4294967295, which has the same 32 bits
    // as -1. A text counts as missing when it says "undefined" in any case, quoted or not; an
    // empty text is a value. A missing visible key gets its default written, while a hidden one
    // leaves even a -1 in the file as it was.
    const std::vector<EditCase> cases = {
        {"hidden key present is read", "[System]\r\nWarnPolyLimit=100\r\n", "System/WarnPolyLimit", "100", "100"},
        {"hidden key absent stays absent", "", "System/WarnPolyLimit", "2500", "(missing)"},
        {"hidden -1 is not written", "[system]\r\nwarnpolylimit=-1\r\n", "System/WarnPolyLimit", "2500", "-1"},
        {"undefined in any case", "[Game]\r\nLanguage=UnDeFiNeD\r\n", "Game/Language", "En", "En"},
        {"quoted undefined", "[Game]\r\nLanguage=\"UNDEFINED\"\r\n", "Game/Language", "En", "En"},
        {"empty text is a value", "[Game]\r\nStart=\r\n", "Game/Start", "", ""},
        {"integer -1", "[Game]\r\nGameScreenWidth=-1\r\n", "Game/GameScreenWidth", "640", "640"},
        {"integer 4294967295", "[Game]\r\nGameScreenWidth=4294967295\r\n", "Game/GameScreenWidth", "640", "640"},
        {"empty integer", "[Game]\r\nGameScreenWidth=\r\n", "Game/GameScreenWidth", "640", "640"},
        {"text in an integer", "[Game]\r\nGameScreenWidth=wide\r\n", "Game/GameScreenWidth", "0", "wide"},
        {"name with a blank", "[GAME]\r\ngame rasterizer=2\r\n", "Game/Game Rasterizer", "2", "2"},
        {"sound skip frames", "[Sound]\r\nSkipFrames=7\r\n[Lighting]\r\nSkipFrames=9\r\n", "Sound/SkipFrames", "7", "7"},
        {"lighting skip frames", "[Sound]\r\nSkipFrames=7\r\n[Lighting]\r\nSkipFrames=9\r\n", "Lighting/SkipFrames", "9", "9"},
        {"lighting default apart", "[Sound]\r\nSkipFrames=7\r\n", "Lighting/SkipFrames", "2", "2"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the row before must go, or a row without a file would read that one.
        std::remove(iniPath().c_str());
        if (*c.file)
            writeWholeFile(iniPath(), c.file);
        const auto s = readFresh();
        const std::string wanted = c.key;
        // The section comes before the slash and the key after it. Both are needed, as SkipFrames
        // occurs in two sections.
        const std::size_t slash = wanted.find('/');
        // Without this, a row whose key is misspelt would match nothing and pass unchecked.
        bool seen = false;
        for (const SettingDescriptor& row : makeSettingsTable(*s)) {
            if (wanted.substr(0, slash) == row.section && wanted.substr(slash + 1) == row.key) {
                seen = true;
                EXPECT_EQ(valueText(*row.setting), c.value);
                EXPECT_EQ(profileString(iniPath(), row.section, row.key), c.fileValue);
            }
        }
        EXPECT_TRUE(seen);
    }
}

// The clipping distances are taken within the editor's ranges (far and middle 1 to 50000, dungeon
// 1 to 10000): a value beyond is replaced, the value taken logged, and the file left as it is.
TEST_F(SettingsTest, ClippingDistancesAreReadWithinTheirRanges)
{
    struct Case {
        const char* key;
        const char* written;
        int taken;
        const char* logged; // empty: in range, nothing logged
    };
    // The ends of the ranges, 1 and 50000, are taken silently, and values past them move to the
    // nearer end. The negative row uses -2 because -1 would count as missing and give the default.
    const Case cases[] = {
        {"FarClippingPlaneDistance", "2147483647", 50000,
         "FarClippingPlaneDistance 2147483647 is outside 1 to 50000: 50000 is taken in its place"},
        {"FarClippingPlaneDistance", "50000", 50000, ""},
        {"FarClippingPlaneDistance", "1", 1, ""},
        {"MiddleClippingPlaneDistance", "-2", 1, "MiddleClippingPlaneDistance -2 is outside 1 to 50000: 1 is taken in its place"},
        {"MiddleClippingPlaneDistance", "0", 1, "MiddleClippingPlaneDistance 0 is outside 1 to 50000: 1 is taken in its place"},
        {"DungeonClippingPlaneDistance", "10001", 10000,
         "DungeonClippingPlaneDistance 10001 is outside 1 to 10000: 10000 is taken in its place"},
        {"DungeonClippingPlaneDistance", "2000", 2000, ""},
    };
    std::vector<std::string> log;
    // Collects into the local log, so the old sink is put back at the end of the test.
    const LogSink previous = setLogSink([&](const char* text) { log.emplace_back(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.written);
        // Leaves just the lines of this row for the comparison.
        log.clear();
        writeWholeFile(iniPath(), std::string("[Performance]\r\n") + c.key + "=" + c.written + "\r\n");
        const auto s = readFresh();
        for (const SettingDescriptor& row : makeSettingsTable(*s))
            if (std::string(row.key) == c.key)
                EXPECT_EQ(valueText(*row.setting), std::to_string(c.taken));
        // Exactly one line for a replaced value and none otherwise. The default written for each
        // missing key must not log anything either.
        EXPECT_EQ(log, *c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
        EXPECT_EQ(profileString(iniPath(), "Performance", c.key), c.written);
    }
    setLogSink(previous);
}

// The file has one key, so this start wants to write every other visible one. The failure is
// reported a single time, not once for each key.
TEST_F(SettingsTest, UnwritableFileIsReportedOnceAndPlayGoesOn)
{
    const std::string before = "[Game]\r\nGameScreenWidth=800\r\n";
    writeWholeFile(iniPath(), before);
    // Read permission stays, so the width of 800 can still be taken from the file.
    ASSERT_EQ(chmod(iniPath().c_str(), 0444), 0);
    ::testing::internal::CaptureStderr();
    readSettings(*settings);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(settings->gameScreenWidth.value, 800);
    // Keys that could not be written still have their defaults in memory.
    EXPECT_EQ(settings->gameScreenHeight.value, 480);
    EXPECT_STREQ(settings->currentKeymap.value, "default.kmp");
    // Each report ends with a line end, so counting those counts the reports.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_NE(report.find(iniPath()), std::string::npos) << report;
    EXPECT_EQ(readWholeFile(iniPath()), before);

    ::testing::internal::CaptureStderr();
    // A failed save is told to the caller as well as reported, again with one line.
    EXPECT_FALSE(saveSettings(*settings));
    const std::string saveReport = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(saveReport.begin(), saveReport.end(), '\n'), 1) << saveReport;
}

TEST_F(SettingsTest, MissingFolderKeepsDefaults)
{
    // The folder "gone" does not exist, so the file can be neither read nor created. The settings
    // keep their defaults and one line reports it.
    locateSettingsFile(*settings, "\"" + dir.path() + "/gone/q7\"");
    ::testing::internal::CaptureStderr();
    readSettings(*settings);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_EQ(settings->meshCacheMemorySize.value, 6291456);
}

TEST_F(SettingsTest, GarbledFileKeepsDefaultsAndItsBytes)
{
    std::string junk;
    // 131 is odd, so the step visits all 256 byte values before it repeats: 7, 138, 13 and so on,
    // sixteen rounds in 4096 bytes. Zero bytes, line ends and brackets therefore all occur.
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 131 + 7) % 256);
    // Headings that are not closed or are turned round, then a real key with the value 1. It
    // stands under no proper [Game] heading, so it must not be taken.
    junk += "\n[Game\n=\n]Game[\nGameScreenWidth=1\n";
    // Appended by count, since zero bytes in a literal would end the text early.
    junk.append(2, '\0');
    writeWholeFile(iniPath(), junk);
    readSettings(*settings);
    EXPECT_EQ(settings->gameScreenWidth.value, 640);
    EXPECT_STREQ(settings->d3dGuid.value, "2229681632,18090,4559,129,111,0,0,192,32,21,110");
    const std::string file = readWholeFile(iniPath());
    // The missing keys go in after the junk, which keeps every one of its bytes.
    EXPECT_EQ(file.substr(0, junk.size()), junk);
    EXPECT_EQ(profileString(iniPath(), "Game", "GameScreenWidth"), "640");
}

TEST_F(SettingsTest, SaveWritesTheValuesInMemory)
{
    readSettings(*settings);
    // Differs from the default of 75, so the value read back must have come from the saved file.
    settings->musicVolume.value = 33;
    // A save leaves hidden settings out, as a first start does: the 9 is lost and the next start
    // reads 2500 again.
    settings->warnPolyLimit.value = 9;
    // Text settings are character arrays of fixed size, so the write is bounded by that size.
    std::snprintf(settings->language.value, sizeof settings->language.value, "De");
    EXPECT_TRUE(saveSettings(*settings));
    const auto s = readFresh();
    EXPECT_EQ(s->musicVolume.value, 33);
    EXPECT_STREQ(s->language.value, "De");
    EXPECT_EQ(s->warnPolyLimit.value, 2500);
    EXPECT_EQ(profileString(iniPath(), "System", "WarnPolyLimit"), "(missing)");
}

} // namespace
