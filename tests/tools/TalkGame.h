#pragma once
// Talks in the staged sample game: a script's line that waits for a spoken line and hands it on,
// and a run of the game with a script and a savegame folder for the diary.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Profile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleWorld.h"

namespace testsupport {

// Waits for the line that starts so and hands it on with Enter (an unvoiced line would otherwise
// stay its ten seconds).
inline std::string skipLine(const std::string& start)
{
    return "0 wait speech: " + start + "\n0 WM_KEYDOWN 0x0D 0x001C0001\n0 WM_KEYUP 0x0D 0xC01C0001\n";
}

// skipLine for a line an action before the one just preceding may already have shown (a talk's
// step that logs its state and opens its line in one frame): it counts from the script's start.
inline std::string skipSeenLine(const std::string& start)
{
    return "0 seen speech: " + start + "\n0 WM_KEYDOWN 0x0D 0x001C0001\n0 WM_KEYUP 0x0D 0xC01C0001\n";
}

// skipLine for each start, in order.
inline std::string skipLines(const std::vector<const char*>& starts)
{
    std::string script;
    for (const char* start : starts)
        script += skipLine(start);
    return script;
}

// Script lines that wait for each choice list and pick its option (1: the top one) from it.
inline std::string chooseWhenShown(std::initializer_list<int> options)
{
    std::string lines;
    for (int option : options)
        lines += "0 wait choices:\n0 choose " + std::to_string(option) + "\n";
    return lines;
}

// A failure naming the lines a run walked without their text entries (a gap the key table shows).
inline ::testing::AssertionResult walkedLinesHaveTexts(const std::string& log)
{
    std::string gaps;
    for (std::size_t gap = log.find("talk: no text for"); gap != std::string::npos;
         gap = log.find("talk: no text for", gap + 1))
        gaps += log.substr(gap, log.find('\n', gap) + 1 - gap);
    if (!gaps.empty())
        return ::testing::AssertionFailure() << "lines walked without their text entries:\n" << gaps;
    return ::testing::AssertionSuccess();
}

// Runs the staged game with the script (and a savegame folder for the diary), from the character
// file start when one is named; the log, or a failure when the game did not end well or a line the
// talks walked has no text entry.
inline ::testing::AssertionResult runTalkScript(TempDir& game, const std::string& script, std::string& log,
                                                const char* start = nullptr)
{
    std::string error;
    if (!copyStagedGame(game.path(), error))
        return ::testing::AssertionFailure() << error;
    std::filesystem::create_directories(game.file("savegame"));
    const std::string options = start ? win::setProfileValue("", "Game", "Start", start) : "";
    if (runStagedQ7(game, start ? options.c_str() : nullptr, script, log) != 0)
        return ::testing::AssertionFailure() << log;
    if (log.find("Q7_SCRIPT") != std::string::npos)
        return ::testing::AssertionFailure() << "the script was refused:\n" << log;
    return walkedLinesHaveTexts(log);
}

// Runs the staged game with the script (and a savegame folder for the diary), the player character
// starting on the ground of map 14 at (x, y), facing north (+y), on day 1 at the time (hhmm); the
// log, or a failure when the game did not end well or refused the script. The lines' texts are not
// checked: most lines of the capital's talks have no text entries and show unvoiced.
inline ::testing::AssertionResult runTalkScriptAt(TempDir& game, int x, int y, int time, const std::string& script,
                                                  std::string& log)
{
    SampleWorld world;
    std::string error;
    if (!world.parseFile(SAMPLE_WORLD_SOURCE, error) || !copyStagedGame(game.path(), error))
        return ::testing::AssertionFailure() << error;
    std::filesystem::create_directories(game.file("savegame"));
    writeStartHere(game, 14, x, y, world.findMap(14)->heightAt(x / 128.0, y / 128.0) + 2, time);
    if (runStagedQ7(game, startHereOptions, script, log) != 0)
        return ::testing::AssertionFailure() << log;
    if (log.find("Q7_SCRIPT") != std::string::npos)
        return ::testing::AssertionFailure() << "the script was refused:\n" << log;
    return ::testing::AssertionSuccess();
}

// Where each line stands in the log, in order: a failure naming the first one missing.
template <typename Lines>
::testing::AssertionResult loggedInOrderOf(const std::string& log, const Lines& lines)
{
    std::size_t at = 0;
    for (const auto& line : lines) {
        at = log.find(line, at);
        if (at == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << line << "\" is not logged in order:\n" << log;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult loggedInOrder(const std::string& log, std::initializer_list<const char*> lines)
{
    return loggedInOrderOf(log, lines);
}

inline ::testing::AssertionResult loggedInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    return loggedInOrderOf(log, lines);
}

// How often the part stands in the text.
inline int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace testsupport
