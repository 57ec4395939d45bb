// The world map in the game on the sample world: with story flag 78 set the map key shows the
// full-screen map of map 14 with the avatar's marker blinking, and a key closes it again. The map
// key is the sample key map's "m"; the map's art is the sample art's.

#include "core/CrashBox.h"
#include "shell/GameApp.h"
#include "shell/ScriptTargets.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tools/GumpArt.h"
#include "tools/PanelArt.h"
#include "tools/SampleTexts.h"
#include "ui/WorldMapGump.h"
#include "world/Item.h"
#include "world/ItemSearch.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int avatarPlaced = 702;   // set by the test once the avatar stands inside map 14's picture
constexpr int scriptDone = 703;
constexpr int markerType = 1134;
constexpr int markerTag = 7003;     // map 14's destination marker inside the picture's rectangle

class WorldMapGame : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};

TEST_F(WorldMapGame, TheMapKeyShowsTheBlinkingMarkerAndAKeyClosesTheMap)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    testsupport::writeWholeFile(game_.file("default.kmp"), texts.keymapText());
    for (const auto& [number, bytes] : PanelArt::bitmaps())
        ASSERT_TRUE(GumpArt::storeBitmap(game_.path(), number, bytes, error)) << error;
    // M pressed, then (once the marker has blinked) the space bar.
    useScript("0 wait flag: 702 0 -> 1\n"
              "0 flag 78 1\n"
              "0 WM_KEYDOWN 0x4D 0x00320001\n"
              "0 WM_KEYUP 0x4D 0xC0320001\n"
              "0 wait map: marker 535\n"
              "0 WM_KEYDOWN 0x20 0x00390001\n"
              "0 WM_KEYUP 0x20 0xC0390001\n"
              "0 wait map: closed\n"
              "0 flag 703 1\n");
    std::mutex mutex;
    std::vector<std::string> lines;
    LogSink previous = setLogSink([&](const char* text) {
        std::lock_guard lock(mutex);
        lines.emplace_back(text);
    });
    WorldPoint avatarAt;
    bool moved = false;
    testsupport::runGameFrames([&](int) {
        if (!ScriptTargets::playerInWorld())
            return true;
        Item* avatar = gameApp->getAvatar();
        avatarAt = avatar->getWorldPosition();
        if (!moved) {
            // The start lies just north of the picture's rectangle: go to the marker inside it.
            ItemSearch cursor;
            Item* marker = findItemWithTag(cursor, 14, markerTag, markerType);
            if (!marker)
                return false;
            gameApp->changeMap(14, marker, false, nullptr, nullptr, false);
            moved = true;
            return true;
        }
        if (!GlobalFlags::get(avatarPlaced)) {
            int mx = 0, my = 0;
            if (WorldMapGump::markerPlace(WorldMapGump::records[9], avatarAt.x, avatarAt.y, 128, 9, mx, my))
                GlobalFlags::set(avatarPlaced, 1);
            return true;
        }
        return !GlobalFlags::get(scriptDone);
    }, 6000);
    setLogSink(std::move(previous));
    std::string logged = "\nthe map's and flags' log lines:\n";
    for (const std::string& line : lines)
        if (line.starts_with("map:") || line.starts_with("flag:"))
            logged += line;

    int mx = 0, my = 0;
    ASSERT_TRUE(WorldMapGump::markerPlace(WorldMapGump::records[9], avatarAt.x, avatarAt.y, 128, 9, mx, my))
        << "the avatar stands at " << avatarAt.x << ", " << avatarAt.y << logged;
    const auto at = [&](const std::string& line) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line)
                return static_cast<int>(i);
        return -1;
    };
    const std::string where = " at " + std::to_string(mx) + " " + std::to_string(my) + "\n";
    const int opened = at("map: open 9\n");
    const int lit = at("map: marker 536" + where);
    const int blinked = at("map: marker 535" + where);
    const int closed = at("map: closed\n");
    EXPECT_GE(opened, 0) << "M did not open map 14's picture" << logged;
    EXPECT_GT(lit, opened) << "no marker at the avatar's place" << logged;
    EXPECT_GT(blinked, lit) << "the marker did not blink";
    EXPECT_GT(closed, blinked) << "the key did not close the map";
}

} // namespace
