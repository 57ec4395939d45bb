#pragma once
// The sample game staged for tests that show a book: its key map, texts and the book pages' art.

#include <array>
#include <string>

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

// A screenshot pixel of a book page's parchment.
inline bool isParchment(const std::array<int, 3>& rgb)
{
    return rgb[0] > 150 && rgb[1] > 120 && rgb[2] < rgb[0];
}

} // namespace testsupport
