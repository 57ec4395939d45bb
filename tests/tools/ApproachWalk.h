#pragma once
// In-process walks toward an NPC's approach watch: the sample texts written into the game folder,
// a start on the ground of map 14, and the log lines kept while the walk runs.

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "core/Vector3.h"
#include "motion/movement/QOMovementCon.h"
#include "shell/GameApp.h"
#include "talk/GlobalFlags.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"
#include "world/Item.h"

namespace testsupport {

// Writes the sample texts into the game folder and gives the point (x, y) on the ground of map 14.
inline ::testing::AssertionResult stageWalkOnMap14(const TempDir& game, int x, int y, Vector3& start)
{
    SampleWorld world;
    std::string error;
    if (!world.parseFile(SAMPLE_WORLD_SOURCE, error))
        return ::testing::AssertionFailure() << error;
    const auto map = std::find_if(world.maps.begin(), world.maps.end(), [](const SampleWorld::Map& m) { return m.number == 14; });
    if (map == world.maps.end())
        return ::testing::AssertionFailure() << "no map 14";
    SampleTexts texts;
    if (!texts.parseFile(SAMPLE_TEXTS_SOURCE, error))
        return ::testing::AssertionFailure() << error;
    std::filesystem::create_directories(game.file("static"));
    if (!texts.write(game.path(), error))
        return ::testing::AssertionFailure() << error;
    start = Vector3(x, y, static_cast<float>(map->heightAt(x / 128.0, y / 128.0)));
    return ::testing::AssertionSuccess();
}

// Puts the player character at the start on map 14, facing north (+y), once its controller is
// idle; reached() answers true from the frame it stands there, idle again.
class WalkStart {
public:
    explicit WalkStart(const Vector3& start) : start_(start) {}

    bool reached(Item& avatar, QOMovementCon& controller)
    {
        if (!moved_) {
            if (controller.isIdle()) {
                const Quaternion north(1.0f, 0.0f, 0.0f, 0.0f);
                gameApp->changeMap(14, nullptr, false, &start_, &north, false);
                moved_ = true;
            }
            return false;
        }
        return (Vector3::fromPosition(avatar.getWorldPosition()) - start_).length() < 64.0f && controller.isIdle();
    }

private:
    Vector3 start_;
    bool moved_ = false;
};

// The log lines while it lives (the game's frames may log from other threads).
class KeptLog {
public:
    KeptLog()
        : previous_(setLogSink([this](const char* text) {
              std::lock_guard lock(mutex_);
              lines_.emplace_back(text);
          }))
    {
    }
    ~KeptLog() { setLogSink(std::move(previous_)); }
    KeptLog(const KeptLog&) = delete;
    KeptLog& operator=(const KeptLog&) = delete;

    // How many lines start with the text.
    long count(const std::string& start)
    {
        std::lock_guard lock(mutex_);
        return std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) { return line.starts_with(start); });
    }
    // The talk and speech lines, for a failure's message.
    std::string talk()
    {
        std::lock_guard lock(mutex_);
        std::string text = "\nthe talk and speech lines:\n";
        for (const std::string& line : lines_)
            if (line.starts_with("talk:") || line.starts_with("speech"))
                text += line;
        return text;
    }
    // The lines that start with the text, in order.
    std::vector<std::string> starting(const std::string& start)
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> found;
        for (const std::string& line : lines_)
            if (line.starts_with(start))
                found.push_back(line);
        return found;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    LogSink previous_;
};

} // namespace testsupport

// The sample game for an approach walk; the story flags the walk set are cleared when it ends.
class ApproachGame : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};
