// What the movie player relies on of its host, with a movie played through the player: run against
// the tests' host (every hook left out but the frames, which it records) and the game's own over a
// started game object.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio/movie/MoviePlayer.h"
#include "audio/movie/MovieScreen.h"
#include "platform/win/MessageQueue.h"
#include "shell/GameApp.h"
#include "shell/GameMovieHost.h"
#include "shell/PointerState.h"
#include "tests/support/Contract.h"
#include "tests/shell/contracts/StartedGame.h"
#include "tests/support/PlainMovie.h"
#include "tests/support/TempDir.h"

namespace moviehostcontract {

constexpr std::uint32_t Blue = 0x0000FFu;
constexpr int IntroMovie = 2;

// The movie's colour, within its coding's rounding.
bool blue(std::uint32_t pixel)
{
    return (pixel & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 50 && ((pixel >> 16) & 0xFF) < 50;
}

std::vector<int> endings;
void recordEnd(int played)
{
    endings.push_back(played);
}

struct MovieSubject {
    MovieSubject()
    {
        endings.clear();
        savedPath_ = moviePath;
        moviePath = movies.path();
        std::string error;
        written = testsupport::writePlainMovie(movies.file(movieTable[IntroMovie]), 64, 32, 6, [](int) { return Blue; },
                                               &error);
        EXPECT_TRUE(written) << error;
    }
    virtual ~MovieSubject()
    {
        if (MoviePlayer* player = currentMoviePlayer())
            player->abort();
        movieHost = MovieHost{};
        moviePath = savedPath_;
    }
    // Starts the movie (its first pass of the main loop included).
    void start()
    {
        ASSERT_EQ(playMovie(IntroMovie, recordEnd), 1);
        pumpMovie();
    }
    // Delivers the movie's messages until no player is left (hang guard only); the check runs
    // after each message delivered while the movie plays.
    template <class Check> void runUntilClosed(Check check)
    {
        const auto deliver = [&](win::HWND window, win::UINT message) {
            movieMessageHook(window, message, 0, 0);
            if (currentMoviePlayer())
                check();
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (currentMoviePlayer() && std::chrono::steady_clock::now() < deadline) {
            pumpMovie();
            win::MSG message;
            while (currentMoviePlayer() &&
                   win::peekMessage(&message, nullptr, MovieEventMessage, MovieFrameMessage, win::PM_REMOVE))
                deliver(message.hwnd, message.message);
            // The tests' host has no window: its messages are delivered by hand.
            if (!movieHost.window && currentMoviePlayer()) {
                deliver(nullptr, MovieFrameMessage);
                deliver(nullptr, MovieEventMessage);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    testsupport::TempDir movies;
    bool written = false;
    // The running game; null for the tests' host.
    contract::StartedGame* game = nullptr;

private:
    std::string savedPath_;
};

// The tests' host: the frames presented are recorded.
std::vector<std::uint32_t> presentedCentres;

struct StandInHost : MovieSubject {
    StandInHost()
    {
        presentedCentres.clear();
        movieHost = MovieHost{};
        movieHost.presentFrame = [](const std::uint32_t* pixels, int width, int height, int, int) {
            presentedCentres.push_back(pixels[std::size_t(height / 2) * std::size_t(width) + std::size_t(width / 2)]);
        };
    }
};

struct GameHost : MovieSubject {
    GameHost()
    {
        if (!started.started())
            return;
        installGameMovieHost(started.app->getWindow());
        game = &started;
    }
    ~GameHost() override { gameMovieScreen().close(); }
    contract::StartedGame started;
};

std::unique_ptr<MovieSubject> makeHost(contract::Side side)
{
    std::unique_ptr<MovieSubject> subject;
    if (side == contract::Side::StandIn)
        subject = std::make_unique<StandInHost>();
    else if (auto game = std::make_unique<GameHost>(); game->game)
        subject = std::move(game);
    return subject && subject->written ? std::move(subject) : nullptr;
}

void aMovieEndsWithItsCallback(MovieSubject& s)
{
    s.start();
    s.runUntilClosed([] {});
    EXPECT_EQ(endings, std::vector<int>{1});
    EXPECT_FALSE(moviePlayerExists());
}

// Mouse-look stays off while the movie plays and is given back as it was.
void thePointerIsHeldForTheMovie(MovieSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the tests' host has no pointer";
    ASSERT_EQ(pointerState.lookEnabled, 1);
    s.start();
    bool looked = false;
    s.runUntilClosed([&] { looked = looked || pointerState.lookEnabled != 0; });
    EXPECT_FALSE(looked);
    EXPECT_EQ(pointerState.lookEnabled, 1);
}

// The movie's frames are shown on a screen that is there only while it plays.
void theMoviesFramesAreShown(MovieSubject& s)
{
    s.start();
    if (!s.game) {
        s.runUntilClosed([] {});
        ASSERT_FALSE(presentedCentres.empty());
        EXPECT_TRUE(blue(presentedCentres.back()));
        return;
    }
    MovieScreen& screen = gameMovieScreen();
    bool open = true;
    bool shown = false;
    s.runUntilClosed([&] {
        open = open && screen.isOpen();
        shown = shown || blue(screen.shownPixel(320, 240));
    });
    EXPECT_TRUE(open) << "the screen closed while the movie played";
    EXPECT_TRUE(shown) << "no frame reached the screen's band";
    EXPECT_FALSE(screen.isOpen());
}

const contract::Promise<MovieSubject> promises[] = {
    {"AMovieEndsWithItsCallback", aMovieEndsWithItsCallback},
    {"ThePointerIsHeldForTheMovie", thePointerIsHeldForTheMovie},
    {"TheMoviesFramesAreShown", theMoviesFramesAreShown},
};

CONTRACT_CASES(MovieHostContract, MovieSubject, promises, makeHost);

} // namespace moviehostcontract
