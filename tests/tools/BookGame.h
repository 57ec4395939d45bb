#pragma once
// The sample game staged for tests that show a book: its key map, texts and the book pages' art.

#include <array>
#include <string>

#include "platform/win/Profile.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tools/BookArt.h"
#include "tools/GumpArt.h"

namespace testsupport {

// Copies the staged game into game with the sample texts and the book pages' art; false with the
// reason.
inline bool stageBookGame(const TempDir& game, std::string& error)
{
    if (!copyStagedGameWithTexts(game, error))
        return false;
    for (const auto& [number, bytes] : BookArt::bitmaps())
        if (!GumpArt::storeBitmap(game.path(), number, bytes, error))
            return false;
    return true;
}

// Runs the book game from the character file (Start= of options.ini) with the script; the log, or
// a failure when the game did not end well or refused the script.
inline ::testing::AssertionResult runBookGameFrom(TempDir& game, const char* startFile, const std::string& script,
                                                  std::string& log)
{
    std::string error;
    if (!stageBookGame(game, error))
        return ::testing::AssertionFailure() << error;
    const std::string options = win::setProfileValue("", "Game", "Start", startFile);
    if (runStagedQ7(game, options.c_str(), script, log) != 0)
        return ::testing::AssertionFailure() << log;
    if (log.find("Q7_SCRIPT") != std::string::npos)
        return ::testing::AssertionFailure() << "the script was refused:\n" << log;
    return ::testing::AssertionSuccess();
}

// A screenshot pixel of a book page's parchment.
inline bool isParchment(const std::array<int, 3>& rgb)
{
    return rgb[0] > 150 && rgb[1] > 120 && rgb[2] < rgb[0];
}

} // namespace testsupport
