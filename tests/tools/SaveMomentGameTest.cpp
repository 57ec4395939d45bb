// The moments a player may save, the ones the save-and-load seam trips at: none while a
// conversation runs (the save page says why), and a save asked for from the journal is made once
// the book has closed and given the player back the view.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "shell/SaveMoment.h"
#include "tests/support/TempDir.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleWorld.h"

namespace savemomentgame {

using testsupport::ctrlKeyPress;
using testsupport::keyPress;

// Ctrl+s (journal_save), Ctrl+l (journal_load), Ctrl+q (exit_game), Enter and Escape.
const std::string ctrlS = ctrlKeyPress('S', 0x1F);
const std::string ctrlL = ctrlKeyPress('L', 0x26);
const std::string ctrlQ = ctrlKeyPress('Q', 0x10);
const std::string enter = keyPress(0x0D, 0x1C);
const std::string escape = keyPress(0x1B, 0x01);

// The player character's vitals and the bar with the journal, as the sample character files give.
const std::string playerLines = "CurrentHP=60\r\nMaxHP=60\r\n[Interface]\r\nCompass=1\r\nBackpack=1\r\nToolbelt=1\r\n"
                                "Journal=1\r\nSpellbook=1\r\nHealthBar=1\r\nManaBar=1\r\nState=0\r\n";

// The view mode a quit question over the game view names ("quit: asked over view mode <m>..."),
// from the log position on; -1 when none was asked.
int viewModeAsked(const std::string& log, std::size_t from)
{
    const std::string lead = "quit: asked over view mode ";
    const std::size_t at = log.find(lead, from);
    return at == std::string::npos ? -1 : std::stoi(log.substr(at + lead.size()));
}

// Striking the gong starts Zeroriri's greeting, an unstaged opening line: the player character
// still walks free and the journal's key opens the save pages, which offer no save while the talk
// runs and tell the player so.
TEST(SaveMomentGame, TheSavePageOffersNoSaveDuringAConversationAndSaysWhy)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::stageBookGame(game, error)) << error;
    SampleWorld world;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    constexpr int x = 9800, y = 10650;
    testsupport::writeStartHere(game, 14, x, y, world.findMap(14)->heightAt(x / 128.0, y / 128.0) + 2, 1200, playerLines);
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions,
                                       "0 use 6482\n"
                                       "0 wait talk: ZeroririConversationProcess state 100\n" +
                                           ctrlS +
                                           "0 wait book: section 6 spread 0\n"
                                           "0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_NE(log.find(std::string("book: notice ") + SaveMoment::ConversationRefusal + "\n"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(game.file("savegame/q7game1.sav"))) << log;
}

// A save made from the journal, loaded back: the game comes back in the view mode the player saved
// in (the one the book gave back as it closed), not the book's.
TEST(SaveMomentGame, AJournalSaveLoadsBackInThePlayersViewNotTheBooks)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::stageBookGame(game, error)) << error;
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n",
                                       "0 give 946\n" + ctrlQ + "0 wait quit: asked over\n" + escape +
                                           "0 wait quit: no, back to\n" + ctrlS +
                                           "0 wait book: section 6 spread 0\n"
                                           "0 WM_CHAR 0x51 0x00100001\n" +
                                           enter +
                                           "0 wait book: closed\n" + ctrlL +
                                           "0 wait book: section 6 spread 2\n"
                                           "0 WM_MOUSEMOVE 0 0x010C0118\n"
                                           "0 WM_LBUTTONDOWN 1 0x010C0118\n"
                                           "0 WM_LBUTTONUP 0 0x010C0118\n"
                                           "0 wait Map 14 loaded\n" +
                                           ctrlQ + "0 seen quit: asked over\n" + escape + "0 wait quit: no, back to\n" +
                                           "0 quit\n",
                                       log),
              0)
        << log;
    ASSERT_TRUE(std::filesystem::exists(game.file("savegame/q7game1.sav"))) << log;
    const std::size_t loaded = log.find("Map 14 loaded", log.find("book: closed", log.find("book: section 6 spread 2")));
    ASSERT_NE(loaded, std::string::npos) << log;
    const int before = viewModeAsked(log, 0);
    ASSERT_NE(before, -1) << log;
    EXPECT_EQ(viewModeAsked(log, loaded), before) << log;
}

} // namespace savemomentgame
