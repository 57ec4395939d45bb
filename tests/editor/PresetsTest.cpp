/*
 * Checks the three configuration presets of the setup sheet: the question each asks, the values
 * written after a yes, and the screen size the low-end preset takes from the platform. A test
 * starts the editor through EditorFixture, queues its answers, triggers a preset's action and
 * reads the options held in memory. Answers have to be queued first, because the question is asked
 * and acted on before the trigger returns.
 */
#include "editor/CQtEditorPlatform.h"
#include "editor/CSetupSheet.h"
#include "editor/CSpinEdit.h"
#include "tests/editor/EditorFixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

using Answer = CEditorPlatform::Answer;

// Takes out the first match of the line together with its CR LF, hence the two extra characters; a
// text without the line comes back unchanged.
std::string Erase(std::string text, const std::string& line)
{
    size_t at = text.find(line + "\r\n");
    return at == std::string::npos ? text : text.erase(at, line.size() + 2);
}

TEST(Presets, NoChangesNothing)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    // No answer is queued, so the platform's default has to count as a no. Message 1 below belongs
    // to the second command, the high-end preset.
    for (int command : {CSetupSheet::LowEnd, CSetupSheet::HighEnd, CSetupSheet::Geforce})
        f.Sheet().Action(command)->trigger();
    ASSERT_EQ(f.platform.messages.size(), 3);
    EXPECT_TRUE(f.platform.messages[1].startsWith("Load High-End Configuration ?\n"));
    EXPECT_EQ(f.app->Options().Bytes(), FullOptionsIni());
    EXPECT_FALSE(f.app->Options().IsModified());
}

TEST(Presets, YesWritesTheRowsInOrderAndReloadsShownPages)
{
    EditorFixture f;
    std::string options = Erase(Erase(FullOptionsIni(), "CameraDistance=300"), "DungeonClippingPlaneDistance=1500");
    ASSERT_TRUE(f.Start(options));
    // Showing the page loads its controls, so the preset has something on screen to refresh.
    QWidget* performance = f.ShowTab(0);
    f.platform.answers = {Answer::Yes};
    f.Sheet().Action(CSetupSheet::LowEnd)->trigger();
    ASSERT_EQ(f.platform.messages.size(), 2);
    EXPECT_TRUE(f.platform.messages[0].endsWith(
        "GameMipMapLevel=0\nGameScreenWidth = 1280\nGameScreenHeight = 1024\nGameScreenDepth = 16\n"));
    EXPECT_EQ(f.platform.messages[1], "Settings changed!");
    std::string bytes = f.app->Options().Bytes();
    // The Performance page, left first, added the two missing keys as it showed them (-1), each as
    // its section's second line; the preset then rewrote those lines.
    for (const char* line : {"[Performance]\r\nFarClippingPlaneDistance=3500\r\nDungeonClippingPlaneDistance=2000\r\nCameraDistance=400\r\n",
                             "MeshCacheMemorySize=24000000\r\n", "SpeakerConfig=1\r\n", "LightQuality=0\r\n",
                             "GameScreenWidth=1280\r\n", "GameScreenHeight=1024\r\n", "GameScreenDepth=16\r\n"})
        EXPECT_NE(bytes.find(line), std::string::npos) << line;
    EXPECT_EQ(performance->findChild<CSpinEdit*>("1051")->Text(), "3500");
    // Nothing reaches the disk before a save.
    EXPECT_EQ(f.OptionsOnDisk(), options);
}

TEST(Presets, WithoutAScreenTheLowEndPresetLeavesTheScreenKeysAlone)
{
    EditorFixture f;
    f.platform.screen.reset();
    ASSERT_TRUE(f.Start());
    f.platform.answers = {Answer::Yes};
    f.Sheet().Action(CSetupSheet::LowEnd)->trigger();
    // With no screen mode known, the question ends at the last fixed row and lists no size or
    // depth.
    EXPECT_TRUE(f.platform.messages[0].endsWith("GameMipMapLevel=0\n"));
    EXPECT_EQ(f.app->Options().GetInteger("GameScreenWidth", 6), 800);
    EXPECT_EQ(f.app->Options().GetInteger("GameMipMapLevel", 6), 0);
}

// The low-end preset's screen depth is in bits per pixel, as the Game page lists the modes: a
// 24-bit colour screen (the usual X visual) counts 32.
TEST(Presets, TheScreenDepthIsCountedInBitsPerPixel)
{
    for (auto [depth, bits] : {std::pair{8, 8}, {16, 16}, {24, 32}, {32, 32}})
        EXPECT_EQ(BitsPerPixelOfDepth(depth), bits) << depth;
    CQtEditorPlatform platform;
    std::optional<DisplayMode> screen = platform.CurrentDisplayMode();
    ASSERT_TRUE(screen);
    // The expected value comes from Qt's own primary screen, so no fixed display depth is assumed.
    const int depth = QGuiApplication::primaryScreen()->depth();
    EXPECT_EQ(screen->bitsPerPixel, depth == 24 ? 32 : depth) << depth;
}

TEST(Presets, GeforceWritesItsOwnTable)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    f.platform.answers = {Answer::Yes};
    f.Sheet().Action(CSetupSheet::Geforce)->trigger();
    const COptionsFile& o = f.app->Options();
    EXPECT_EQ(o.GetInteger("FarClippingPlaneDistance", 12), 4460);
    EXPECT_EQ(o.GetInteger("MeshCacheMemorySize", 12), 40000000);
    EXPECT_EQ(o.GetInteger("Force4444Alpha", 6), 0);
    // 1024 comes from the preset's own table; the fixture's screen gave the low-end preset 1280.
    EXPECT_EQ(o.GetInteger("GameScreenWidth", 6), 1024);
    EXPECT_EQ(o.GetInteger("DungeonClippingPlaneDistance", 12), 1500); // not in this preset
}

} // namespace
