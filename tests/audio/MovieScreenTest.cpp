// Movies shown in a window through the drawing device, and ended by the player's keys through the
// gump dispatcher.

#include "audio/movie/MoviePlayer.h"
#include "audio/movie/MovieScreen.h"
#include "Gumps/Gump.h"
#include "Gumps/GumpDispatcher.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "tests/support/PlainMovie.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace moviescreentest {

constexpr std::uint32_t Red = 0xFF0000;
constexpr std::uint32_t Blue = 0x0000FF;

// The host functions set in SetUp capture nothing and reach the current fixture's screen through
// this pointer.
MovieScreen* screen = nullptr;
std::vector<int> endings;
// Read back from the window after each frame, since the screen is closed once the movie has ended.
std::vector<std::uint32_t> shownInBand;
std::vector<std::uint32_t> shownAboveBand;

void recordEnd(int played) { endings.push_back(played); }

// One window for every test: the GL driver keeps what it drew into a window until the process ends.
win::HWND gameWindow()
{
    static win::HWND window = nullptr;
    if (window)
        return window;
    win::WNDCLASSA c;
    c.lpszClassName = "MovieScreenTestWindow";
    // The default procedure does nothing for the movie messages, so runUntilClosed fetches them
    // and hands them to movieMessageHook itself.
    c.lpfnWndProc = win::defWindowProc;
    win::registerClass(c);
    // A popup has no frame, so its 640 by 480 client area matches the pixel positions that the
    // tests read.
    window = win::createWindowEx(0, "MovieScreenTestWindow", "game", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 640, 480,
                                 nullptr, nullptr, nullptr, nullptr);
    return window;
}

// Joins the player to a real window: through movieHost the player opens and closes the screen and
// presents its frames on it, and the tests read the shown pixels.
class MovieScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = gameWindow();
        ASSERT_NE(window, nullptr);
        screen = &movieScreen;
        endings.clear();
        shownInBand.clear();
        shownAboveBand.clear();
        moviePath = dir.path();
        movieHost = MovieHost{};
        movieHost.window = window;
        // Called with true to take over the window and with false to give it back. The answer to
        // true says whether the screen opened.
        movieHost.setMovieDisplay = [](bool on) {
            if (!on) {
                screen->close();
                return true;
            }
            return screen->open(movieHost.window);
        };
        movieHost.presentFrame = [](const std::uint32_t* pixels, int width, int height, int left, int top) {
            // A failed assertion leaves only this function, so a frame that was not presented adds
            // no samples.
            ASSERT_TRUE(screen->present(pixels, width, height, left, top));
            // Row 240 lies inside the band of rows 80 to 399, and row 40 in the black above it.
            shownInBand.push_back(screen->shownPixel(320, 240));
            shownAboveBand.push_back(screen->shownPixel(320, 40));
        };
        // The intro's frames are blue, a 640 x 320 band at y 80.
        std::string error;
        ASSERT_TRUE(testsupport::writePlainMovie(dir.file("Intro.dat"), 64, 32, 6, [](int) { return Blue; }, &error))
            << error;
    }

    void TearDown() override
    {
        // Aborting comes first because a player that ends closes the screen through
        // setMovieDisplay, which needs both movieHost and screen to be set.
        if (MoviePlayer* player = currentMoviePlayer())
            player->abort();
        movieHost = MovieHost{};
        movieScreen.close();
        screen = nullptr;
    }

    // Delivers the movie's messages until no player is left (hang guard only).
    static void runUntilClosed()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (currentMoviePlayer() && std::chrono::steady_clock::now() < deadline) {
            pumpMovie();
            win::MSG message;
            // The range limits the loop to the movie's own messages.
            while (win::peekMessage(&message, nullptr, MovieEventMessage, MovieFrameMessage, win::PM_REMOVE))
                movieMessageHook(message.hwnd, message.message, message.wParam, message.lParam);
            // Lets playback time pass between rounds without a busy loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    testsupport::TempDir dir;
    win::HWND window = nullptr;
    MovieScreen movieScreen;
};

TEST_F(MovieScreenTest, AFrameFillsItsBandOfTheWindowAndBlackTheRest)
{
    ASSERT_TRUE(movieScreen.open(window));
    std::vector<std::uint32_t> band(640 * 320, Red);
    ASSERT_TRUE(movieScreen.present(band.data(), 640, 320, 0, 80));
    // The band covers 320 rows from 80, so rows 80 and 399 are its first and last, and 79 and 400
    // must be black.
    EXPECT_EQ(movieScreen.shownPixel(0, 80), Red);
    EXPECT_EQ(movieScreen.shownPixel(639, 399), Red);
    EXPECT_EQ(movieScreen.shownPixel(0, 79), 0u);
    EXPECT_EQ(movieScreen.shownPixel(639, 400), 0u);
    movieScreen.close();
    EXPECT_FALSE(movieScreen.present(band.data(), 640, 320, 0, 80));
}

TEST_F(MovieScreenTest, TheMoviePlaysToItsEndInTheWindowThenCallsBack)
{
    ASSERT_EQ(playMovie(2, recordEnd), 1);
    runUntilClosed();
    EXPECT_EQ(endings, std::vector<int>{1});
    // Without a frame the loop below would check nothing and still pass.
    ASSERT_FALSE(shownInBand.empty());
    for (std::size_t i = 0; i < shownInBand.size(); ++i) {
        EXPECT_EQ(shownInBand[i], Blue) << "frame " << i;
        EXPECT_EQ(shownAboveBand[i], 0u) << "frame " << i;
    }
    EXPECT_FALSE(movieScreen.isOpen()) << "the display goes back after the movie";
}

TEST_F(MovieScreenTest, EscapeThroughTheGumpsEndsTheMovieEarly)
{
    GumpDispatcher dispatcher;
    auto* root = new Gump;
    root->rect = {0, 0, 640, 480};
    dispatcher.pushGump(root);
    ASSERT_EQ(playMovie(2, recordEnd), 1);
    MoviePlayer* player = currentMoviePlayer();
    ASSERT_NE(player, nullptr);
    // The player takes the grab, so the keys sent below go to it and not to root.
    EXPECT_EQ(Gump::grabbingGump(), player);
    EXPECT_EQ(player->rect.right, 639);
    pumpMovie();
    ASSERT_TRUE(movieScreen.isOpen());

    // A key that does not end the movie is taken all the same.
    dispatcher.translateMessage(window, win::WM_KEYDOWN, 'A', 0);
    dispatcher.run();
    EXPECT_TRUE(endings.empty());
    dispatcher.translateMessage(window, win::WM_KEYDOWN, win::VK_ESCAPE, 0);
    dispatcher.run();
    // 0 marks a movie cut short, where an undisturbed one answers 1.
    EXPECT_EQ(endings, std::vector<int>{0});
    EXPECT_EQ(currentMoviePlayer(), nullptr);
    EXPECT_EQ(Gump::grabbingGump(), nullptr);
    EXPECT_FALSE(movieScreen.isOpen());
    dispatcher.run();  // the closed player is deleted with the deferred ones
}

} // namespace moviescreentest
