#pragma once
// Whole-game tests on the sample game folder that the build stages once for this test program
// (STAGED_GAME: the sample world, the humanoid's clips and the art): each test plays on a copy of
// its own, in this process (SampleGame) or as a q7 child process.

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "shell/GameSettings.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RoundTripDifferences.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/StartSlotCache.h"
#include "tools/SampleTexts.h"

namespace testsupport {

// Copies the staged sample game into folder, with an empty savegame folder; false with the reason.
inline bool copyStagedGame(const std::string& folder, std::string& error)
{
    std::error_code failure;
    std::filesystem::copy(STAGED_GAME, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          failure);
    if (!failure)
        std::filesystem::create_directories(std::filesystem::path(folder) / "savegame", failure);
    if (failure)
        error = std::string("cannot copy the staged game ") + STAGED_GAME + ": " + failure.message();
    return !failure;
}

// Copies the staged sample game into game with the sample texts and key map written into it;
// false with the reason.
inline bool copyStagedGameWithTexts(const TempDir& game, std::string& error)
{
    SampleTexts texts;
    if (!copyStagedGame(game.path(), error) || !texts.parseFile(SAMPLE_TEXTS_SOURCE, error))
        return false;
    std::filesystem::create_directories(game.file("static"));
    if (!texts.write(game.path(), error))
        return false;
    writeWholeFile(game.file("default.kmp"), texts.keymapText());
    return true;
}

// Makes the sample sounds into the game folder (the staged game has none); false when the tool
// failed.
inline bool makeSampleSounds(const std::string& folder)
{
    const std::string command =
        std::string("\"") + MAKE_SAMPLE_SOUNDS + "\" \"" + SAMPLE_SOUNDS_SOURCE + "\" \"" + folder + "\" >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Options that start q7 from the start-here.ini written by writeStartHere.
inline constexpr const char* startHereOptions = "[Game]\r\nGame Rasterizer=2\r\nStart=start-here.ini\r\n";

// Writes start-here.ini into game: the player character starts on the map at (x, y, z) on day 1 at
// the time (hhmm), with further lines of its own.
inline void writeStartHere(const TempDir& game, int map, int x, int y, int z, int time, const std::string& extra = "")
{
    writeWholeFile(game.file("start-here.ini"), "[Init]\r\nVersion=100\r\nMap=" + std::to_string(map) +
                                                    "\r\nX=" + std::to_string(x) + "\r\nY=" + std::to_string(y) +
                                                    "\r\nZ=" + std::to_string(z) + "\r\nYaw=0\r\nDay=1\r\nTime=" +
                                                    std::to_string(time) + "\r\n" + extra);
}

// A point of the current map where a script's `where` found the player character.
struct WherePoint {
    int x = 0, y = 0;
};

// The points of the log's "where: NPC 0 on map <map> at <x> <y> <z>" lines of the map, in order.
inline std::vector<WherePoint> wherePoints(const std::string& log, int map)
{
    std::vector<WherePoint> points;
    const std::string line = "where: NPC 0 on map " + std::to_string(map) + " at ";
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        WherePoint point;
        if (std::sscanf(log.c_str() + at + line.size(), "%d %d", &point.x, &point.y) == 2)
            points.push_back(point);
    }
    return points;
}

// The lines of the log that the pattern finds, each with its line end.
inline std::string linesMatching(const std::string& log, const std::regex& pattern)
{
    std::string lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, pattern))
            lines += line + "\n";
    return lines;
}

// A new game starts at 06:00 (its default header's hour). A test that needs another hour (daylight,
// night, a schedule's) starts where a new game does, on map 14 at (6155, 10125, 1942), from
// start-here.ini at the time (hhmm); answers the line of section Game that names it.
inline std::string newGamePlaceAt(const TempDir& game, int time, const std::string& extra = "")
{
    writeStartHere(game, 14, 6155, 10125, 1942, time, extra);
    return "Start=start-here.ini\r\n";
}

// The lines of the log where the game asked for a service it has not connected: a trigger effect
// or a talk hook without its service, a usecode service not in the game, a hook the game's
// installers left empty (shell/InstalledHooks).
inline std::string missingServiceLines(const std::string& log)
{
    static const std::regex missing(R"(Trigger effect -?\d+: no service: ignored|talk: no \w+ hook|)"
                                    R"(usecode: .* is not in the game yet|hooks: \S+ is empty)");
    return linesMatching(log, missing);
}

// The save-and-load seam's (Q7_SAVE_EVERY) round trips that failed or found a difference; with
// Q7_SAVE_DIFFERS=log the differences are shown on the test's output instead and only the
// failures answered.
inline std::string failedRoundTripLines(const std::string& log)
{
    static const std::regex either(R"(save: round trip \d+ (at \d+ ms failed|differs: ))");
    static const std::regex failed(R"(save: round trip \d+ at \d+ ms failed)");
    static const std::regex differs(R"(save: round trip \d+ differs: )");
    if (roundTripDifferencesFail())
        return linesMatching(log, either);
    std::istringstream lines(linesMatching(log, differs));
    for (std::string line; std::getline(lines, line);)
        showRoundTripDifference(line);
    return linesMatching(log, failed);
}

// Starts a copy of q7 in game (a copy of the staged game) with the options (none: those there)
// and the script, headless, with the log on; answers the exit code (-2 when q7 did not start) and
// the log. A log where the game asked for a service it lacks, or where a round trip of the
// save-and-load seam failed or differed, fails the test. program is the file
// in game that is started: q7, or a launcher the test placed there that runs ./q7.
inline int runStagedQ7(const TempDir& game, const char* options, const std::string& script, std::string& log,
                       const std::string& program = "q7")
{
    using namespace std::chrono_literals;
    TempDir runtime;
    placeProgram(Q7_BINARY, game.file("q7"));
    if (options)
        writeWholeFile(game.file("options.ini"), options);
    writeWholeFile(game.file("script.txt"), script);
    setenv("Q7_TEST_INSTANCE_DIR", runtime.path().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("Q7_HEADLESS", "1", 1);
    setenv("Q7_LOG", "1", 1);
    setenv("Q7_SCRIPT", game.file("script.txt").c_str(), 1);
    ChildProcess q7(game.file(program), game.file("stderr.txt"), game.path());
    // A generous limit: the run waits for the game's state, which a busy machine only slows.
    const int exitCode = q7.started() ? q7.waitForExit(600s) : -2;
    unsetenv("Q7_SCRIPT");
    unsetenv("Q7_LOG");
    log = readWholeFile(game.file("stderr.txt"));
    if (const std::string lines = missingServiceLines(log); !lines.empty())
        ADD_FAILURE() << "the game asked for services it lacks:\n" << lines;
    if (const std::string lines = failedRoundTripLines(log); !lines.empty())
        ADD_FAILURE() << "a save and load of the running game failed or changed the game:\n" << lines;
    return exitCode;
}

// While it lives, the games this process starts see the environment variable with the value (null
// leaves it as it is); the value from outside, if any, comes back after it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name), set_(value != nullptr)
    {
        if (!set_)
            return;
        if (const char* outer = std::getenv(name))
            outer_ = outer;
        setenv(name, value, 1);
    }
    ~ScopedEnvironment()
    {
        if (set_ && outer_.empty())
            unsetenv(name_);
        else if (set_)
            setenv(name_, outer_.c_str(), 1);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    bool set_;
    std::string outer_;
};

// While it lives, the games this process starts make every frame frameMs long (Q7_FRAME_MS; null
// leaves the frames as they are).
class LongFrames : public ScopedEnvironment {
public:
    explicit LongFrames(const char* frameMs) : ScopedEnvironment("Q7_FRAME_MS", frameMs) {}
};

// Script lines that press and release the key (virtual-key code, scan code).
inline std::string keyPress(int key, int scanCode)
{
    char lines[96];
    std::snprintf(lines, sizeof lines, "0 WM_KEYDOWN 0x%02X 0x%08X\n0 WM_KEYUP 0x%02X 0x%08X\n", key,
                  unsigned(scanCode) << 16 | 1u, key, 0xC0000000u | unsigned(scanCode) << 16 | 1u);
    return lines;
}

// The same with Ctrl held.
inline std::string ctrlKeyPress(int key, int scanCode)
{
    return "0 WM_KEYDOWN 0x11 0x001D0001\n" + keyPress(key, scanCode) + "0 WM_KEYUP 0x11 0xC01D0001\n";
}

// Script lines that type the letters and spaces of text as a player does: a key press and release
// per character (the key's virtual-key code, which the game also turns into the typed character),
// then Enter.
inline std::string typedLine(const std::string& text)
{
    // The keyboard's scan codes of A to Z.
    static constexpr int letterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    std::string lines;
    for (const char c : text) {
        const int letter = std::toupper(static_cast<unsigned char>(c));
        if (letter >= 'A' && letter <= 'Z')
            lines += keyPress(letter, letterScanCodes[letter - 'A']);
        else if (c == ' ')
            lines += keyPress(' ', 0x39);
    }
    lines += keyPress(0x0D, 0x1C);
    return lines;
}

// Runs make-start-slot on the folder; answers its exit code and, in output, what it wrote. A run
// on the same folder contents with the same slot, map and tag, by the same build of the program,
// is played once and then replayed (StartSlotCache), unless replay is false: for a slot whose
// creatures stand where the frame timing of its making left them, which a retry must play anew.
inline int makeStartSlot(const std::string& folder, int slot, int map, int tag, std::string& output,
                         bool replay = true)
{
    auto make = [&](std::string& printed) {
        const std::string command = std::string("\"") + MAKE_START_SLOT + "\" \"" + folder + "\" " +
                                    std::to_string(slot) + " " + std::to_string(map) + " " + std::to_string(tag) +
                                    " >\"" + folder + "/out.txt\" 2>&1";
        const int status = std::system(command.c_str());
        printed = readWholeFile(folder + "/out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    if (!replay)
        return make(output);
    return startSlotOnce({folder, slot, map, tag}, MAKE_START_SLOT, START_SLOT_CACHE, make, output);
}

// makeStartSlot from a game started where a new game does at the time (hhmm): the slot goes on at
// about that hour. options (section Game and its lines) are the game's options.ini then, without the
// Start line, so that the next q7 started in the folder begins from the slot.
inline int makeStartSlotAt(const TempDir& game, int time, int slot, int map, int tag, std::string& output,
                           const std::string& options = "[Game]\r\n")
{
    writeWholeFile(game.file("options.ini"), options + newGamePlaceAt(game, time));
    const int exitCode = makeStartSlot(game.path(), slot, map, tag, output);
    writeWholeFile(game.file("options.ini"), options);
    return exitCode;
}

} // namespace testsupport

// The game runs in this process (testsupport::runGameFrames) with the copy as its folder and
// working folder, and a lock folder of its own.
class SampleGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("Q7_TEST_INSTANCE_DIR", runtime_.path().c_str(), 1);
        std::string error;
        ASSERT_TRUE(testsupport::copyStagedGame(game_.path(), error)) << error;
        const std::string folder = game_.path() + "/";
        std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", folder.c_str());
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(game_.path());
        quitRequested = false;
        initProcessTable();
    }

    void TearDown() override
    {
        unsetenv("Q7_SCRIPT");
        std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "0");
        std::filesystem::current_path(previousFolder_);
        quitRequested = false;
        killAllProcesses();
        initProcessTable();
    }

    // The game started next begins where a new game does, at the time (hhmm) of a character file
    // (newGamePlaceAt), until the test ends.
    void startAtNewGamePlace(int time, const std::string& extra = "")
    {
        testsupport::newGamePlaceAt(game_, time, extra);
        std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "start-here.ini");
    }

    // The game started next reads this script (Q7_SCRIPT) until the test ends.
    void useScript(const std::string& text)
    {
        testsupport::writeWholeFile(game_.file("script.txt"), text);
        setenv("Q7_SCRIPT", game_.file("script.txt").c_str(), 1);
    }

    testsupport::TempDir runtime_;
    testsupport::TempDir game_;
    std::filesystem::path previousFolder_;
};
