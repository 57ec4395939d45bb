#pragma once
// The full-screen movies: one player at a time, a gump that holds the input grab while a movie
// plays in a band of the game window, and calls its completion callback when the movie ends (1)
// or is aborted or cannot play (0). A callback may start the next movie in the same player.

#include "Gumps/Gump.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace movie {
class MovieGraph;
}

// Called once when a movie ends; 1 when it played to its end.
using MovieEndCallback = void (*)(int played);

constexpr int MovieCount = 13;
constexpr win::UINT MovieEventMessage = win::WM_USER + 13;  // 1037
constexpr win::UINT MovieFrameMessage = win::WM_USER + 14;

// What the movie player asks of the game around it; every hook may be null.
struct MovieHost {
    win::HWND window = nullptr;
    // Gives up and takes back the display for the movie.
    void (*sleepRasterizer)() = nullptr;
    void (*wakeRasterizer)() = nullptr;
    // Switches the display to 640x480 (true) and back (false); false when the switch failed
    // (the host has shown why).
    bool (*setMovieDisplay)(bool on) = nullptr;
    // The world input's pointer-capture word.
    std::uint32_t (*takePointerCapture)() = nullptr;
    void (*restorePointerCapture)(std::uint32_t word) = nullptr;
    // Draws a frame (0x00RRGGBB) into the band at (left, top) of the game window.
    void (*presentFrame)(const std::uint32_t* pixels, int width, int height, int left, int top) = nullptr;
};
extern MovieHost movieHost;
// The folder of the movie files (setting MoviePath of section Game).
extern std::string moviePath;

extern const char* const movieTable[MovieCount];
extern const int movieHeights[MovieCount];

class MoviePlayer : public Gump {
public:
    // A child of the dispatcher's top root gump when there is one, over its rectangle less one on
    // the right and bottom; it takes every key and the input grab.
    explicit MoviePlayer(MovieEndCallback callback);
    ~MoviePlayer() override;

    void start();
    // A key press of Enter, Escape or Space aborts; every key is consumed (1).
    int onKey(int key, std::uint32_t eventFlags);
    int onKey(GumpEvent* event) override;
    // The left button released (event type 2) aborts; consumed (1).
    int onMouse(int eventType);
    int onMouse(GumpEvent* event) override;
    void playNext(int index, MovieEndCallback callback);
    void handleGraphEvent();
    void presentLatestFrame();
    void abort();

    bool startPending() const { return startPending_; }
    int index() const { return index_; }

private:
    friend int playMovie(int index, MovieEndCallback callback);
    bool openGraph(int index);
    void releaseGraph();
    void finish();
    // Restores what the player changed and closes the gump, which deletes it.
    void close() override;

    std::unique_ptr<movie::MovieGraph> graph_;
    std::uint32_t savedPointerCapture_ = 0;
    bool aborted_ = false;
    MovieEndCallback callback_ = nullptr;
    bool readyForAnother_ = false;
    bool chained_ = false;
    bool displaySwitched_ = false;
    int index_ = 0;
    bool startPending_ = false;
    std::uint64_t framePresented_ = 0;
    std::vector<std::uint32_t> frame_;
};

// The path of movie n: MoviePath, a backslash when it lacks one, the file name.
std::string moviePathOf(int index);
// 1 started or handed over; 0 not played (the callback got 0 at once).
int playMovie(int index, MovieEndCallback callback);
// Movie 0 without a callback, when the argument is not null; 0 otherwise.
int playFirstMovie(const void* argument);
// Key command: movie 1 without a callback on a first press; otherwise answers the event's flags.
int playSecondMovieCommand(const void* event);
// Once per pass of the main loop: starts a pending movie.
void pumpMovie();
// Every message of the game window passes here; answers 0.
int movieMessageHook(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
// The current player, or null.
MoviePlayer* currentMoviePlayer();
// True while a player exists (the game's per-frame update then does nothing).
bool moviePlayerExists();
