/*
 * Plays small generated movies through the player and checks which callbacks run, in what order
 * and with what answer. Callbacks are plain functions that report through the global endings list:
 * 1 for a movie played to its end, 0 for one cut short or not playable, with 10 added by the
 * second callback in a test. Frames go to a recording function in movieHost instead of a screen.
 * SetUp empties both lists and writes movies 0, 1 and 2 into a temporary folder.
 */
#include "audio/movie/MoviePlayer.h"
#include "Gumps/GumpEvent.h"
#include "core/FileProblems.h"
#include "tests/support/PlainMovie.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace movieplayertest {

std::vector<int> endings;
void recordEnd(int played) { endings.push_back(played); }
void recordSecondEnd(int played) { endings.push_back(10 + played); }
// Starts movie 1 from inside the callback of the one that ended, so a player remains and
// runUntilClosed goes on to the next end.
void chainNext(int played)
{
    endings.push_back(played);
    playMovie(1, recordSecondEnd);
}
// Adds 10 as the second link of a chain, then starts movie 2, whose end is recorded without the
// 10.
void chainThird(int played)
{
    endings.push_back(10 + played);
    playMovie(2, recordEnd);
}
void chainNextThenThird(int played)
{
    endings.push_back(played);
    playMovie(1, chainThird);
}

// Frame n's grey.
std::uint32_t shade(int n)
{
    return 0x101010u * static_cast<std::uint32_t>(n);
}

std::vector<std::pair<int, int>> presented;
// Packs the size into one number, so 640 by 320 is recorded as 640320, paired with the band's top
// row.
void present(const std::uint32_t*, int width, int height, int, int top) { presented.emplace_back(width * 1000 + height, top); }

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        endings.clear();
        presented.clear();
        moviePath = dir.path();
        movieHost = MovieHost{};
        movieHost.presentFrame = present;
        std::string error;
        for (const char* name : {"Column.dat", "QOStandinLogoTreatment.dat", "Intro.dat"})
            ASSERT_TRUE(testsupport::writePlainMovie(dir.file(name), 64, 48, 5, shade, &error)) << error;
    }
    void TearDown() override
    {
        // A player left over by a failed test is aborted while movieHost and the movie files are
        // still in place.
        if (MoviePlayer* player = currentMoviePlayer())
            player->abort();
        movieHost = MovieHost{};
    }

    // Delivers the window's movie messages until no player is left (hang guard only).
    static void runUntilClosed() { testsupport::playMoviesToTheirEnd(); }

    testsupport::TempDir dir;
};

TEST_F(MoviePlayerTest, OutOfRangeOrMissingMoviesAnswerZeroAtOnce)
{
    EXPECT_EQ(playMovie(13, recordEnd), 0);
    EXPECT_EQ(playMovie(-1, recordEnd), 0);
    EXPECT_EQ(playMovie(5, recordEnd), 0);  // Zuriv.dat is not there
    EXPECT_EQ(endings, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(currentMoviePlayer(), nullptr);
    EXPECT_EQ(moviePathOf(2), dir.path() + "\\Intro.dat");
}

// A movie missing from its folder is passed over in silence; a missing folder is reported, unless
// movies are turned off.
TEST_F(MoviePlayerTest, AMissingMovieFolderIsReported)
{
    std::vector<std::string> reported;
    FileProblems::setSink([&](const std::string& line) { reported.push_back(line); });
    playMovie(5, recordEnd);
    moviePath = "none";
    playMovie(0, recordEnd);
    moviePath = dir.file("nowhere");
    playMovie(0, recordEnd);
    // The sink refers to a local vector, so it is taken out before the test returns.
    FileProblems::setSink(nullptr);
    // Only the third call reports: in the first the folder exists, and a path of none turns movies
    // off.
    EXPECT_EQ(reported, std::vector<std::string>{dir.file("nowhere") + " is missing: no movie can be played"});
    EXPECT_EQ(endings, (std::vector<int>{0, 0, 0}));
}

TEST_F(MoviePlayerTest, PlaysToItsEndInItsBandThenCallsBack)
{
    ASSERT_EQ(playMovie(2, recordEnd), 1);
    EXPECT_TRUE(moviePlayerExists());
    runUntilClosed();
    EXPECT_EQ(endings, (std::vector<int>{1}));
    EXPECT_FALSE(moviePlayerExists());
    ASSERT_FALSE(presented.empty());
    // The 320 rows are centred in a height of 480, which leaves 80 above and below.
    EXPECT_EQ(presented.front(), std::make_pair(640 * 1000 + 320, 80));
}

TEST_F(MoviePlayerTest, EscapeAbortsAndASecondRequestAnswersTheDisplacedCallback)
{
    ASSERT_EQ(playMovie(0, recordEnd), 1);
    pumpMovie();
    ASSERT_EQ(playMovie(2, recordSecondEnd), 1);
    // The displaced movie answers 0 before the new playMovie returns. Escape then gives 10, which
    // is 0 from the second callback.
    EXPECT_EQ(endings, (std::vector<int>{0}));
    EXPECT_EQ(currentMoviePlayer()->onKey(27, 0x20), 1);
    EXPECT_EQ(endings, (std::vector<int>{0, 10}));
    EXPECT_EQ(currentMoviePlayer(), nullptr);
}

TEST_F(MoviePlayerTest, ACallbackChainsTheNextMovieInTheSamePlayer)
{
    ASSERT_EQ(playMovie(0, chainNext), 1);
    runUntilClosed();
    EXPECT_EQ(endings, (std::vector<int>{1, 11}));
}

// A chained movie whose file cannot play answers its own callback with 0, which may chain again.
TEST_F(MoviePlayerTest, AChainedMovieThatCannotPlayAnswersItsCallback)
{
    testsupport::writeWholeFile(dir.file("QOStandinLogoTreatment.dat"), "not a movie");
    // In the longer chain movie 0 ends with 1, the unreadable movie 1 answers 10 + 0, and movie 2
    // plays through for the last 1.
    const struct {
        MovieEndCallback first;
        std::vector<int> endings;
    } cases[] = {
        {chainNext, {1, 10}},
        {chainNextThenThird, {1, 10, 1}},
    };
    for (const auto& c : cases) {
        endings.clear();
        ASSERT_EQ(playMovie(0, c.first), 1);
        runUntilClosed();
        EXPECT_EQ(endings, c.endings);
        EXPECT_FALSE(moviePlayerExists());
    }
}

// The two entry points without a callback: movie 0 only for a non-null argument, movie 1 only on
// a first key press (other events answer their flags).
TEST_F(MoviePlayerTest, EntryPointsWithoutACallbackPlayTheFirstTwoMovies)
{
    EXPECT_EQ(playFirstMovie(nullptr), 0);
    EXPECT_EQ(currentMoviePlayer(), nullptr);
    int argument = 1;
    ASSERT_EQ(playFirstMovie(&argument), 1);
    runUntilClosed();
    EXPECT_TRUE(endings.empty());
    ASSERT_FALSE(presented.empty());

    GumpEvent key;
    for (std::uint32_t flags : {0u, GumpEvent::Press | GumpEvent::Repeat}) {
        key.modifiers = flags;
        EXPECT_EQ(playSecondMovieCommand(&key), static_cast<int>(flags));
        EXPECT_EQ(currentMoviePlayer(), nullptr);
    }
    key.modifiers = GumpEvent::Press;
    // Emptied so that the frames found below can only be the second movie's.
    presented.clear();
    ASSERT_EQ(playSecondMovieCommand(&key), 1);
    EXPECT_EQ(currentMoviePlayer()->index(), 1);
    runUntilClosed();
    EXPECT_FALSE(presented.empty());
    EXPECT_TRUE(endings.empty());
}

} // namespace movieplayertest
