#pragma once
// Builds the sample sounds from their source into a test folder's "sound" folder.

#include "tests/support/TempDir.h"
#include "tools/SampleSounds.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

inline bool writeSampleSounds(const std::string& source, const TempDir& dir, std::string& error)
{
    std::ifstream in(source);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::create_directories(dir.file("sound"));
    return samplesounds::write(text.str(), dir.path(), error);
}

} // namespace testsupport
