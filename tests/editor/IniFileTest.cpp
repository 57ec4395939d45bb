/*
 * Pins down how the two ini formats are parsed, edited and written back, byte for byte. Most cases
 * load text from memory, apply an edit and compare either the bytes that would be saved or the
 * value a lookup returns. Options are looked up by exact key inside one section, while keymap
 * lines are looked up by the command on their right side, in whichever section it stands. The disk
 * tests at the end use a temporary folder to check that a failed load or save leaves the earlier
 * state in place.
 */
#include "editor/CKeymapFile.h"
#include "editor/COptionsFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::readWholeFile;
using testsupport::TempDir;
using testsupport::writeWholeFile;

// Parses bytes without touching the disk; the name passed along is a mere label, and no file of
// that name has to exist.
template <class File>
File Loaded(const std::string& bytes)
{
    File file;
    file.LoadBytes(bytes, "test.ini");
    return file;
}

// One edit with the text before and after it. The edit takes the base class CIniFile, so a case
// can use whatever the base offers, and a case about parsing alone passes an empty lambda.
struct EditCase {
    const char* name;
    std::string before;
    std::function<void(CIniFile&)> edit;
    std::string after; // the bytes Save writes
};

// GoogleTest finds this overload by the type of its argument and prints the case's name in place
// of a dump of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class OptionsEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(OptionsEdit, WritesExpectedBytes)
{
    // The edit runs on the parsed lines, so the comparison covers parsing, editing and line ends
    // together.
    COptionsFile file = Loaded<COptionsFile>(GetParam().before);
    GetParam().edit(file);
    EXPECT_EQ(file.Bytes(), GetParam().after);
}

// Long enough to pass the 255 character limit of a line: with the 10 characters of "MoviePath="
// the line has 310, so the first piece takes 245 of these and 55 are left over.
const std::string kLong(300, 'x');

// A new key goes below the first line of its section, or straight below the header when the
// section is empty. In the long line case X=1 therefore lands between the two halves, which have
// become separate lines. A line of exactly 255 characters is cut before its line end is read, so
// that end yields an empty line. A lone carriage return drops the text up to the next line feed:
// "[Game]\rA=1\n" keeps just "[Game]", and the final "\rD=4" disappears.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsEdit,
    ::testing::Values(
        EditCase{"unchanged_lf_file_gets_crlf", "[Game]\nA=1\n\nB=2", [](CIniFile&) {},
                 "[Game]\r\nA=1\r\n\r\nB=2\r\n"},
        // "MoviePath=" and 300 characters: a first line of 255 characters, then the other 55.
        EditCase{"long_line_split_after_255_characters", "[Game]\r\nMoviePath=" + kLong + "\r\n",
                 [](CIniFile& f) { f.SetInteger("X", COptionsFile::Game, 1); },
                 "[Game]\r\nMoviePath=" + kLong.substr(0, 245) + "\r\nX=1\r\n" + kLong.substr(245) + "\r\n"},
        EditCase{"line_of_255_characters_leaves_an_empty_line", "A=" + std::string(253, 'y') + "\nB=1\n",
                 [](CIniFile&) {}, "A=" + std::string(253, 'y') + "\r\n\r\nB=1\r\n"},
        EditCase{"lone_carriage_return_ends_the_line", "[Game]\rA=1\nB=2\r\nC=3\rD=4",
                 [](CIniFile&) {}, "[Game]\r\nB=2\r\nC=3\r\n"},
        EditCase{"missing_key_goes_second_in_section", "[Game]\r\nDefaultToWalking=1\r\nStartTimeOfDay=1500\r\n",
                 [](CIniFile& f) { f.SetValue("Force4444Alpha", COptionsFile::Game, 0, CIniFile::Integer); },
                 "[Game]\r\nDefaultToWalking=1\r\nForce4444Alpha=0\r\nStartTimeOfDay=1500\r\n"},
        EditCase{"empty_section_keeps_its_key", "[Lighting]\r\n[Sound]\r\nSkipFrames=3\r\n",
                 [](CIniFile& f) { f.SetInteger("SkipFrames", COptionsFile::Lighting, 9); },
                 "[Lighting]\r\nSkipFrames=9\r\n[Sound]\r\nSkipFrames=3\r\n"},
        EditCase{"file_ending_at_its_header", "A=1\r\n[Video]",
                 [](CIniFile& f) { f.SetValue("GammaRed", COptionsFile::Video, 1.25, CIniFile::Real); },
                 "A=1\r\n[Video]\r\nGammaRed=1.250000\r\n"},
        EditCase{"missing_section_is_appended", "[Game]\r\nA=1\r\n",
                 [](CIniFile& f) { f.SetInteger("CameraDistance", COptionsFile::Performance, 400); },
                 "[Game]\r\nA=1\r\n[Performance]\r\nCameraDistance=400\r\n"},
        EditCase{"write_stops_at_next_header", "[Lighting]\r\nFlicker=1\r\n[Sound]\r\nSkipFrames=3\r\n",
                 [](CIniFile& f) { f.SetInteger("SkipFrames", COptionsFile::Lighting, 7); },
                 "[Lighting]\r\nFlicker=1\r\nSkipFrames=7\r\n[Sound]\r\nSkipFrames=3\r\n"},
        EditCase{"comment_only_key_is_added", "[Game]\r\n;SpeedFactor=2\r\n",
                 [](CIniFile& f) { f.SetInteger("SpeedFactor", COptionsFile::Game, 3); },
                 "[Game]\r\n;SpeedFactor=2\r\nSpeedFactor=3\r\n"},
        EditCase{"empty_text_removes_every_line", "[Game]\r\nMoviePath=a\r\n;MoviePath=c\r\n[Sound]\r\nMoviePath=b\r\n",
                 [](CIniFile& f) { f.SetString("MoviePath", COptionsFile::Game, ""); },
                 "[Game]\r\n;MoviePath=c\r\n[Sound]\r\n"},
        EditCase{"large_integers_are_exact", "[Performance]\r\nMeshCacheMemorySize=1\r\n",
                 [](CIniFile& f) { f.SetValue("MeshCacheMemorySize", COptionsFile::Performance, 24000000, CIniFile::Integer); },
                 "[Performance]\r\nMeshCacheMemorySize=24000000\r\n"},
        EditCase{"line_break_refused", "[Game]\r\nMoviePath=a\r\n",
                 [](CIniFile& f) { EXPECT_EQ(f.SetString("MoviePath", COptionsFile::Game, "x\r\n[System]"), CIniFile::Refused); },
                 "[Game]\r\nMoviePath=a\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsFile, LookupsStayInTheirSection)
{
    COptionsFile file = Loaded<COptionsFile>("[Video]\r\nGammaRed=1.5\r\n[Lighting]\r\nFlicker=1\r\n"
                                             "[Sound]\r\nSkipFrames=3\r\nMinDist=0.25\r\n");
    EXPECT_DOUBLE_EQ(file.GetValue("GammaRed", COptionsFile::Video, CIniFile::Real), 1.5);
    // [Sound] has a SkipFrames but [Lighting] has none, so the lookup must not run on past the
    // next header. GetValue reports a missing key as -1, where the typed getters return nullopt.
    EXPECT_DOUBLE_EQ(file.GetValue("SkipFrames", COptionsFile::Lighting, CIniFile::Integer), -1.0);
    EXPECT_EQ(file.GetInteger("SkipFrames", COptionsFile::Sound), 3);
    EXPECT_EQ(file.GetInteger("MinDist", COptionsFile::Sound), 0); // atoi stops at the point
    EXPECT_EQ(file.GetReal("MinDist", COptionsFile::Sound), 0.25);
    EXPECT_EQ(file.GetString("Flicker", COptionsFile::Video), std::nullopt);
    EXPECT_EQ(file.GetInteger("Flicker", COptionsFile::Game), std::nullopt); // no [Game] section
    // HasKey takes no section: Flicker is found under [Lighting], although the two lookups above
    // miss it.
    EXPECT_TRUE(file.HasKey("Flicker"));
}

TEST(OptionsFile, MatchesExactKeysOnly)
{
    // Five near misses come before the real line: a blank before the "=", a longer key, lower
    // case, a comment and a leading blank. Each has its own number, so a wrong match shows which
    // rule failed.
    COptionsFile file = Loaded<COptionsFile>("[Performance]\r\nDeadPoolSize =1\r\nDeadPoolSizeX=2\r\n"
                                             "deadpoolsize=3\r\n;DeadPoolSize=4\r\n DeadPoolSize=5\r\nDeadPoolSize=6 ;c\r\n");
    // Text after the value is not cut off as a comment here; the integer lookup below stops at the
    // blank and gets 6.
    EXPECT_EQ(file.GetString("DeadPoolSize", COptionsFile::Performance), "6 ;c");
    EXPECT_EQ(file.GetInteger("DeadPoolSize", COptionsFile::Performance), 6);
    COptionsFile comments = Loaded<COptionsFile>("[Game]\r\n;Start=x\r\n");
    EXPECT_FALSE(comments.HasKey("Start"));
}

TEST(OptionsFile, ValuesBeyondThirtyTwoBitsSaturateInsteadOfOverflowing)
{
    COptionsFile file = Loaded<COptionsFile>("[Game]\r\nA=99999999999999999999999\r\nB=-12abc\r\nC=abc\r\n");
    // The digits exceed even 64 bits, so the result is held at the largest long long.
    EXPECT_EQ(file.GetInteger("A", COptionsFile::Game), LLONG_MAX);
    // Reading stops at the first character that is no digit, and text without a leading number
    // gives 0.
    EXPECT_EQ(file.GetInteger("B", COptionsFile::Game), -12);
    EXPECT_EQ(file.GetInteger("C", COptionsFile::Game), 0);
    // C++ leaves the conversion of an out of range double to an integer undefined, so the value
    // must be clamped before it is written as text.
    file.SetValue("A", COptionsFile::Game, 1e300, CIniFile::Integer);
    EXPECT_EQ(file.GetString("A", COptionsFile::Game), std::to_string(LLONG_MAX));
}

TEST(OptionsFile, ModifiedOnlyByRealChanges)
{
    COptionsFile file = Loaded<COptionsFile>("[Game]\r\nSpeedFactor=2\r\n");
    // Storing the value already there must not count as a change; 3 in place of 2 does.
    file.SetInteger("SpeedFactor", COptionsFile::Game, 2);
    EXPECT_FALSE(file.IsModified());
    file.SetInteger("SpeedFactor", COptionsFile::Game, 3);
    EXPECT_TRUE(file.IsModified());
}

TEST(KeymapFile, FindsBindingsByCommand)
{
    CKeymapFile file = Loaded<CKeymapFile>("[MOVEMENT COMMANDS]\r\nW=forward\r\nw = forward\r\nshift+escape = exit_to_old_camera\r\n"
                                           "[COMBAT COMMANDS]\r\n = defend\r\nx = superjump\r\nspace = jump\r\n");
    // "W=forward" comes first but lacks the blanks around its "=", so the second line supplies the
    // answer.
    EXPECT_EQ(file.GetString("forward", 0), "w");
    EXPECT_EQ(file.GetString("exit_to_old_camera", 0), "shift+escape");
    EXPECT_EQ(file.GetString("defend", 4), std::nullopt); // nothing before " = "
    // The game binds by name in any section, so a command outside its page's section is still found.
    EXPECT_EQ(file.GetString("jump", 0), "space");
}

TEST(KeymapFile, WritesSpacedLinesAndRemovesEveryBinding)
{
    CKeymapFile file = Loaded<CKeymapFile>("[MOVEMENT COMMANDS]\r\nw = forward\r\n[COMBAT COMMANDS]\r\nq = forward\r\n"
                                           "[CHEAT COMMANDS]\r\n");
    // Replaced means an existing line was rewritten. Just the first binding changes; "q = forward"
    // in the other section stays.
    EXPECT_EQ(file.SetString("forward", 0, "up"), CIniFile::Replaced);
    // toggle_sun has no line yet, so one is added under [CHEAT COMMANDS], the section with index
    // 12, and the result is Changed.
    EXPECT_EQ(file.SetString("toggle_sun", 12, "ctrl+s"), CIniFile::Changed);
    EXPECT_EQ(file.Bytes(), "[MOVEMENT COMMANDS]\r\nup = forward\r\n[COMBAT COMMANDS]\r\nq = forward\r\n"
                            "[CHEAT COMMANDS]\r\nctrl+s = toggle_sun\r\n");
    // Empty text, unlike a new key, applies to both bindings of the command and removes them from
    // their two sections.
    file.SetString("forward", 0, "");
    EXPECT_EQ(file.Bytes(), "[MOVEMENT COMMANDS]\r\n[COMBAT COMMANDS]\r\n[CHEAT COMMANDS]\r\nctrl+s = toggle_sun\r\n");
    // Each of these would break the line when read again: a semicolon starts a comment, a bracket
    // at the front a header, and a line feed another line.
    for (const char* bad : {";", "a;b", "[x", "a\nb"})
        EXPECT_EQ(file.SetString("toggle_sun", 12, bad), CIniFile::Refused) << bad;
    // The refused texts left the earlier binding untouched.
    EXPECT_EQ(file.GetString("toggle_sun", 12), "ctrl+s");
    // The "=" key: the line keeps one blank on each side of the "=" before the command.
    EXPECT_EQ(file.SetString("toggle_sun", 12, "ctrl+="), CIniFile::Replaced);
    EXPECT_EQ(file.GetString("toggle_sun", 12), "ctrl+=");
    EXPECT_NE(file.Bytes().find("\r\nctrl+= = toggle_sun\r\n"), std::string::npos);
}

TEST(IniFileDisk, SaveReplacesThroughATemporaryFileAndReportsFailure)
{
    TempDir dir;
    const std::string path = dir.file("options.ini");
    writeWholeFile(path, "[Game]\nSpeedFactor=2\n");
    COptionsFile file;
    ASSERT_TRUE(file.Load(path));
    file.SetInteger("SpeedFactor", COptionsFile::Game, 4);
    ASSERT_TRUE(file.Save(path));
    EXPECT_EQ(readWholeFile(path), "[Game]\r\nSpeedFactor=4\r\n");
    // A successful save clears the modified mark that the edit had set.
    EXPECT_FALSE(file.IsModified());

    // A folder that cannot be written: the save fails and the old file stays.
    ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
    file.SetInteger("SpeedFactor", COptionsFile::Game, 5);
    bool saved = file.Save(path);
    // Write access is restored before the checks, so that the folder can be cleaned up even when
    // they fail.
    chmod(dir.path().c_str(), 0700);
    // Root ignores the permission bits, so the save may succeed there and the outcome is not
    // checked.
    if (geteuid() != 0) {
        EXPECT_FALSE(saved);
        EXPECT_EQ(readWholeFile(path), "[Game]\r\nSpeedFactor=4\r\n");
    }
    // The parent folder does not exist and is not created. The failed save also leaves the
    // remembered file name as it was.
    EXPECT_FALSE(file.Save(dir.file("missing/options.ini")));
    EXPECT_EQ(file.GetFileName(), path);
}

TEST(IniFileDisk, FailedLoadKeepsThePreviousLines)
{
    TempDir dir;
    writeWholeFile(dir.file("a.ini"), "[Game]\r\nA=1\r\n");
    COptionsFile file;
    ASSERT_TRUE(file.Load(dir.file("a.ini")));
    // Both failures follow a good load, so the value and the file name checked below can come from
    // a.ini alone.
    EXPECT_FALSE(file.Load(dir.file("none.ini")));
    EXPECT_FALSE(file.Load(dir.path())); // a folder is no file
    EXPECT_EQ(file.GetInteger("A", COptionsFile::Game), 1);
    EXPECT_EQ(file.GetFileName(), dir.file("a.ini"));
}

} // namespace
