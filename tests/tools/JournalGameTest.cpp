// The journal book in the running game: the journal key opens it as a 3D book over the still
// picture of the world, the next-page key turns a page (its leaf animated, the markers reporting
// the turn complete) and Escape closes it through the closing animation.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"

namespace {

using testsupport::isParchment;
using testsupport::stageBookGame;

// Scripted key presses: Ctrl+s (journal_save), Ctrl+l (journal_load) and Enter.
const std::string ctrlS = "0 WM_KEYDOWN 0x11 0x001D0001\n0 WM_KEYDOWN 0x53 0x001F0001\n"
                          "0 WM_KEYUP 0x53 0xC01F0001\n0 WM_KEYUP 0x11 0xC01D0001\n";
const std::string ctrlL = "0 WM_KEYDOWN 0x11 0x001D0001\n0 WM_KEYDOWN 0x4C 0x00260001\n"
                          "0 WM_KEYUP 0x4C 0xC0260001\n0 WM_KEYUP 0x11 0xC01D0001\n";
const std::string enter = "0 WM_KEYDOWN 0x0D 0x001C0001\n0 WM_KEYUP 0x0D 0xC01C0001\n";
// Ctrl+l, then the load button of the first saved game, about (280, 268) on the left page.
// Options that start where a new game does, at noon: the pictures are taken by daylight.
std::string noonOptions(const testsupport::TempDir& game)
{
    return "[Game]\r\nGame Rasterizer=2\r\n" + testsupport::newGamePlaceAt(game, 1200);
}

const std::string loadFromTheLoadPage = ctrlL +
                                        "0 wait book: section 6 spread 2\n"
                                        "0 screenshot\n"
                                        "0 wait Screenshot q7-0\n"
                                        "0 WM_MOUSEMOVE 0 0x010C0118\n"
                                        "0 WM_LBUTTONDOWN 1 0x010C0118\n"
                                        "0 WM_LBUTTONUP 0 0x010C0118\n";

TEST(JournalGame, TheJournalKeyShowsTheBookOverTheStillWorldAndItsKeysTurnAndClose)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(stageBookGame(game, error)) << error;
    std::string log;
    // The journal (type 946) given first: the journal key opens the book only once it is had.
    ASSERT_EQ(testsupport::runStagedQ7(game, noonOptions(game).c_str(),
                                       "0 give 946\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-0\n"
                                       "0 WM_KEYDOWN 0x4A 0x00240001\n"
                                       "0 WM_KEYUP 0x4A 0xC0240001\n"
                                       "0 wait book: open 0 mode 0\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-1\n"
                                       "0 WM_KEYDOWN 0x66 0x004D0001\n"
                                       "0 WM_KEYUP 0x66 0xC04D0001\n"
                                       "0 wait book: turn complete\n"
                                       "0 WM_KEYDOWN 0x1B 0x00010001\n"
                                       "0 WM_KEYUP 0x1B 0xC0010001\n"
                                       "0 wait book: closed\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    // The contents spread first, then the vitals; the still scene draws the book alone.
    const std::size_t contents = log.find("book: section 0 spread 0");
    ASSERT_NE(contents, std::string::npos) << log;
    EXPECT_NE(log.find("book: section 1 spread 0", contents), std::string::npos) << log;
    const std::size_t shot = log.find("Screenshot q7-1");
    ASSERT_NE(shot, std::string::npos) << log;
    EXPECT_NE(log.substr(shot, log.find('\n', shot) - shot).find(" drawn 1 "), std::string::npos) << log;

    Picture before, open;
    ASSERT_TRUE(before.read(game.file("q7-0.tga")) && open.read(game.file("q7-1.tga"))) << log;
    ASSERT_EQ(before.width, open.width);
    // The left page lies left of the middle of the screen, the right page right of it.
    for (const auto& [x, y] : {std::pair{open.width * 3 / 10, open.height / 2}, {open.width * 7 / 10, open.height / 2}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(isParchment(open.at(x, y)));
        EXPECT_FALSE(isParchment(before.at(x, y)));
    }
}

// Ctrl+s opens the save pages on the new save's label; typed characters and Enter save it under
// that label when the book has closed, and the saved game's load button (Ctrl+l's spread) loads it.
TEST(JournalGame, TheSaveKeyTypedLabelAndEnterSaveAndTheLoadButtonLoads)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(stageBookGame(game, error)) << error;
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n",
                                       "0 give 946\n" +
                                           ctrlS +
                                           "0 wait book: section 6 spread 0\n"
                                       "0 WM_CHAR 0x51 0x00100001\n"
                                       "0 WM_CHAR 0x75 0x00160001\n"
                                       "0 WM_CHAR 0x61 0x001E0001\n"
                                       "0 WM_CHAR 0x79 0x00150001\n" +
                                           enter +
                                           "0 wait book: closed\n" +
                                           loadFromTheLoadPage +
                                       "0 wait book: closed\n"
                                       "0 wait Map 14 loaded\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    const std::string saved = testsupport::readWholeFile(game.file("savegame/q7game1.sav"));
    EXPECT_NE(saved.find("Quay"), std::string::npos);
}

// With WarnSpeedLimits on, the speed-warning icons the view made before a load are the ones it
// shows and hides after it: a load keeps them.
TEST(JournalGame, LoadingKeepsTheSpeedWarningIcons)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(stageBookGame(game, error)) << error;
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game,
                                       "[Game]\r\nGame Rasterizer=2\r\n[System]\r\nWarnSpeedLimits=1\r\n"
                                       "WarnPolyLimit=0\r\nWarnMeshNumLimit=0\r\nWarnMeshRAMLimit=0\r\n",
                                       "0 give 946\n"
                                       "0 seen hud: speed warning 0 made\n" +
                                           ctrlS +
                                           "0 wait book: section 6 spread 0\n"
                                       "0 WM_CHAR 0x51 0x00100001\n" +
                                           enter +
                                           "0 wait book: closed\n" +
                                           loadFromTheLoadPage +
                                       "0 wait Map 14 loaded\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-1\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    const std::size_t load = log.find("Map 14 loaded", log.find("book: section 6 spread 2"));
    ASSERT_NE(load, std::string::npos) << log;
    for (const char* icon : {"hud: speed warning 0 made", "hud: speed warning 1 made", "hud: speed warning 2 made"})
        EXPECT_EQ(log.find(icon, load), std::string::npos) << icon << " again after the load\n" << log;
}

// The save label typed as a player does, with key presses (the keys' characters are typed): letters
// the key map binds (j opens and closes the journal, a sidesteps) stay in the label.
TEST(JournalGame, KeyPressesTypeTheSaveLabelAndItsCommandKeysStayInTheLabel)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(stageBookGame(game, error)) << error;
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n",
                                       "0 give 946\n" + ctrlS + "0 wait book: section 6 spread 0\n" +
                                           testsupport::typedLine("jay") + "0 wait save: slot\n0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_NE(testsupport::readWholeFile(game.file("savegame/q7game1.sav")).find("jay"), std::string::npos) << log;
}

// Ctrl+q (exit_game) asks whether to quit; Enter answers yes and the game ends by itself.
TEST(JournalGame, ExitGameAsksAndYesEndsTheGame)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(stageBookGame(game, error)) << error;
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n",
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-0\n"
                                       "0 WM_KEYDOWN 0x11 0x001D0001\n"
                                       "0 WM_KEYDOWN 0x51 0x00100001\n"
                                       "0 WM_KEYUP 0x51 0xC0100001\n"
                                       "0 WM_KEYUP 0x11 0xC01D0001\n" +
                                           enter,
                                       log),
              0)
        << log;
}

// Ctrl+q pressed a second time while its question is up asks nothing more, so that Escape (no)
// gives back the view the player had, not the frozen one behind the question.
TEST(JournalGame, ExitGameTwiceThenNoGivesBackThePlayersView)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(stageBookGame(game, error)) << error;
    const std::string ctrlQ = "0 WM_KEYDOWN 0x11 0x001D0001\n0 WM_KEYDOWN 0x51 0x00100001\n"
                              "0 WM_KEYUP 0x51 0xC0100001\n0 WM_KEYUP 0x11 0xC01D0001\n";
    const std::string escape = "0 WM_KEYDOWN 0x1B 0x00010001\n0 WM_KEYUP 0x1B 0xC0010001\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n",
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-0\n" +
                                           ctrlQ + "0 wait quit: asked over\n" + ctrlQ + escape +
                                           "0 wait quit: no, back to\n"
                                           "0 quit\n",
                                       log),
              0)
        << log;
    const std::size_t asked = log.find("quit: asked over view mode ");
    const std::size_t back = log.find("quit: no, back to view mode ");
    ASSERT_NE(asked, std::string::npos) << log;
    ASSERT_NE(back, std::string::npos) << log;
    EXPECT_EQ(log.find("quit: asked over", asked + 1), std::string::npos) << "asked twice\n" << log;
    const auto viewAt = [&](std::size_t at, std::size_t prefix) {
        const std::size_t start = at + prefix;
        return log.substr(start, log.find('\n', start) - start);
    };
    EXPECT_EQ(viewAt(back, std::string("quit: no, back to ").size()), viewAt(asked, std::string("quit: asked over ").size()))
        << log;
    EXPECT_EQ(viewAt(back, std::string("quit: no, back to ").size()).find("scripted"), std::string::npos) << log;
}

// A game saved from the book at the start, then a second save made elsewhere (start.dat names it):
// the next game starts there, and loading the first save from the book's load page (its load
// button on the right page of the spread Ctrl+l opens) puts the avatar back where it was saved.
TEST(JournalGame, LoadingASaveFromTheBookPutsTheAvatarBackWhereItWasSaved)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(stageBookGame(game, error)) << error;
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n",
                                       "0 give 946\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-0\n" +
                                           ctrlS +
                                           "0 wait book: section 6 spread 0\n"
                                       "0 WM_CHAR 0x48 0x00230001\n" +
                                           enter +
                                           "0 wait book: closed\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlot(game.path(), 2, 14, 7003, output), 0) << output;
    // The first run's screenshot keeps its name: this run's take the next free ones.
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 screenshot\n"
                                       "0 wait Screenshot\n" +
                                           ctrlL +
                                           "0 wait book: section 6 spread 2\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot\n"
                                       "0 WM_MOUSEMOVE 0 0x010C020D\n"
                                       "0 WM_LBUTTONDOWN 1 0x010C020D\n"
                                       "0 WM_LBUTTONUP 0 0x010C020D\n"
                                       "0 wait book: closed\n"
                                       "0 wait Fast area holds\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    // Started at the second save's marker, then back at the start where the first was saved.
    const std::size_t started = log.find("around (6400, 9450)");
    ASSERT_NE(started, std::string::npos) << log;
    const std::size_t closed = log.find("book: closed", started);
    ASSERT_NE(closed, std::string::npos) << log;
    EXPECT_NE(log.find("around (6155, 10125)", closed), std::string::npos) << log;
}

// The readables by the start: using the book opens its text as a book, using the scroll opens its
// text as a scroll (each runs its trigger 1 when it closes), using the folded note opens its text as
// a book, and picking one up shows it as a note and writes it in the diary.
TEST(JournalGame, TheReadablesByTheStartOpenTheirTexts)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(stageBookGame(game, error)) << error;
    std::filesystem::create_directories(game.file("savegame"));
    const std::string escape = "0 WM_KEYDOWN 0x1B 0x00010001\n0 WM_KEYUP 0x1B 0xC0010001\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, noonOptions(game).c_str(),
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-0\n"
                                       "0 use 826\n"
                                       "0 wait book: section 0 spread 0\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-1\n" +
                                           escape +
                                           "0 wait book: closed\n"
                                       "0 use 2165\n"
                                       "0 wait book: section 0 spread 0\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-2\n" +
                                           escape +
                                           "0 wait book: closed\n"
                                           "0 use 6390\n"
                                           "0 wait book: section 0 spread 0\n" +
                                           escape +
                                           "0 wait book: closed\n"
                                       "0 give 6390\n"
                                       "0 wait book: section 0 spread 0\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-3\n" +
                                           escape +
                                           "0 wait book: closed\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    // Book texts 620 (the almanac), 621 (the scroll) and 622 (the note), each on its own model; the
    // almanac and the scroll run their trigger 1 when their books close (marker flag 494 set to 1,
    // then 2).
    std::size_t at = 0;
    for (const char* line : {"book: model of type 3487 shown", "book: open 621 mode 0", "flag: 494 0 -> 1",
                             "book: closed", "book: model of type 5292 shown", "book: open 622 mode 1",
                             "flag: 494 1 -> 2", "book: closed", "book: open 623 mode 0", "book: closed", "hud: note 622",
                             "book: model of type 5777 shown", "book: open 623 mode 4"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_NE(testsupport::readWholeFile(game.file("savegame/diary.txt")).find("Meet me at the waystone at dusk."),
              std::string::npos);

    Picture before;
    ASSERT_TRUE(before.read(game.file("q7-0.tga"))) << log;
    EXPECT_FALSE(isParchment(before.at(before.width * 7 / 10, before.height / 2)));
    for (const char* shot : {"q7-1.tga", "q7-2.tga", "q7-3.tga"}) {
        SCOPED_TRACE(shot);
        Picture open;
        ASSERT_TRUE(open.read(game.file(shot))) << log;
        // A page stands before the still world right of the screen's centre (the book's right
        // page, the scroll and the note all cover that point).
        EXPECT_TRUE(isParchment(open.at(open.width * 7 / 10, open.height / 2)));
    }
}

// Opens the journal at the hour (HHMM), started where a new game does; the game's log.
::testing::AssertionResult openJournalAt(const char* hhmm, std::string& log)
{
    testsupport::TempDir game;
    std::string error;
    if (!stageBookGame(game, error))
        return ::testing::AssertionFailure() << error;
    const std::string options = "[Game]\r\nGame Rasterizer=2\r\n" + testsupport::newGamePlaceAt(game, std::stoi(hhmm));
    if (testsupport::runStagedQ7(game, options.c_str(),
                                 "0 give 946\n"
                                 "0 WM_KEYDOWN 0x4A 0x00240001\n"
                                 "0 WM_KEYUP 0x4A 0xC0240001\n"
                                 "0 wait book: open 0 mode 0\n"
                                 "0 quit\n",
                                 log) != 0)
        return ::testing::AssertionFailure() << log;
    return ::testing::AssertionSuccess();
}

// The book's light is warm by day and the world's own where the avatar stands by night.
TEST(JournalGame, TheBookTakesTheWorldsLightByNight)
{
    std::string dayLog, nightLog;
    ASSERT_TRUE(openJournalAt("1200", dayLog));
    ASSERT_TRUE(openJournalAt("0100", nightLog));
    const std::string daylight = "view: still scene lit 200 175 130";
    EXPECT_NE(dayLog.find(daylight), std::string::npos) << dayLog;
    const std::size_t night = nightLog.find("view: still scene lit ");
    ASSERT_NE(night, std::string::npos) << nightLog;
    EXPECT_NE(nightLog.compare(night, daylight.size(), daylight), 0) << nightLog.substr(night, 40);
}

// The world picture behind the open book is taken with the sky drawn: with the camera raised to
// the sky, above the book it shows the same sky the world showed before the book opened.
TEST(JournalGame, TheBooksStillPictureKeepsTheSky)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(stageBookGame(game, error)) << error;
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, noonOptions(game).c_str(),
                                       "0 give 946\n"
                                       "0 view 7350 8050 0 20\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-0\n"
                                       "0 WM_KEYDOWN 0x4A 0x00240001\n"
                                       "0 WM_KEYUP 0x4A 0xC0240001\n"
                                       "0 wait book: open 0 mode 0\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-1\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    Picture before, open;
    ASSERT_TRUE(before.read(game.file("q7-0.tga")) && open.read(game.file("q7-1.tga"))) << log;
    ASSERT_EQ(before.width, open.width);
    for (const auto& [x, y] : {std::pair{8, 8}, {open.width / 2, 8}, {open.width - 9, 8}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        const auto sky = before.at(x, y), behind = open.at(x, y);
        EXPECT_LE(std::abs(sky[0] - behind[0]) + std::abs(sky[1] - behind[1]) + std::abs(sky[2] - behind[2]), 40)
            << sky[0] << " " << sky[1] << " " << sky[2] << " / " << behind[0] << " " << behind[1] << " " << behind[2];
    }
}

} // namespace
