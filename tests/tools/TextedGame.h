#pragma once
// A copy of the staged sample game with the sample texts, name registry and key map written into
// it, for whole-game tests that need them.

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleTexts.h"

namespace testsupport {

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

} // namespace testsupport
