/*
 * Plays one movie at a time through a single player object held in current. playMovie checks the
 * file and creates the player, and pumpMovie starts it on a later pass of the main loop. From then
 * on window messages drive it: frame messages present pictures and graph events report the end,
 * while keys or the mouse can abort. Every ending goes through finish, which answers the callback
 * and then either carries on with a chained movie in the same player or closes it and restores the
 * display, cursor and input.
 */
#include "audio/movie/MoviePlayer.h"

#include "audio/SoundManager.h"
#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpEvent.h"
#include "core/FileProblems.h"
#include "core/window/Framework.h"
#include "platform/movie/MovieGraph.h"
#include "platform/win/FileSystem.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

MovieHost movieHost;
std::string moviePath = ".\\movies";

const char* const movieTable[MovieCount] = {
    "Column.dat",   "QOStandinLogoTreatment.dat", "Intro.dat",   "Ambush.dat", "Dodozevi.dat",
    "Zuriv.dat",    "armageddon.dat",             "goodEndgame.dat", "maelstrom.dat", "skygate.dat",
    "prison.dat",   "pyros.dat",                  "zodorErev.dat",
};
const int movieHeights[MovieCount] = {480, 480, 320, 320, 320, 320, 320, 320, 320, 320, 320, 320, 320};

namespace {

MoviePlayer* current = nullptr;
bool playerExists = false;

constexpr int KeyEnter = 13;
constexpr int KeyEscape = 27;
constexpr int KeySpace = 32;
constexpr std::uint32_t KeyPressFlag = 0x20;

void warn(const char* text, const char* caption)
{
    win::messageBox(nullptr, text, caption, win::MB_ICONEXCLAMATION);
}

// A movie that is not there is passed over; a movie folder that is not there is reported, unless
// the setting turns movies off ("none").
void reportMissingFolder()
{
    if (win::equalNoCase(moviePath, "none"))
        return;
    const std::string folder = win::resolvePath(moviePath);
    if (folder.empty() || win::directoryExists(folder.c_str()))
        return;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error).lexically_normal();
    FileProblems::report(error ? folder : absolute.string(), "is missing: no movie can be played");
}

} // namespace

// The index is not checked here, so callers must pass one from 0 to MovieCount - 1.
std::string moviePathOf(int index)
{
    std::string path = moviePath;
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
    return path + movieTable[index];
}

MoviePlayer* currentMoviePlayer()
{
    return current;
}

bool moviePlayerExists()
{
    return playerExists;
}

int playMovie(int index, MovieEndCallback callback)
{
    // The index is checked before anything is looked up with it.
    if (index < 0 || index >= MovieCount || !win::fileExists(moviePathOf(index).c_str())) {
        reportMissingFolder();
        if (callback)
            callback(0);
        return 0;
    }
    if (current) {
        // True only while finish is running a callback, so this request comes from inside it and
        // chains. The answer is 1 even if the movie then fails to open; its callback gets 0 from
        // finish.
        if (current->readyForAnother_) {
            current->playNext(index, callback);
        } else {
            // A movie runs already: its pending callback is answered 0 before the new one takes over.
            MovieEndCallback displaced = current->callback_;
            // Stored before the displaced callback runs, since that one may call playMovie again
            // and its newer callback must not be overwritten. The running movie continues, and its
            // end answers the new callback; the requested index is not used.
            current->callback_ = callback;
            if (displaced)
                displaced(0);
        }
        return 1;
    }
    // Construction only marks the start as pending, which leaves time to set the index before
    // start reads it.
    current = new MoviePlayer(callback);
    current->index_ = index;
    return 1;
}

int playFirstMovie(const void* argument)
{
    return argument ? playMovie(0, nullptr) : 0;
}

int playSecondMovieCommand(const void* event)
{
    if (!event)
        return 0;
    const std::uint32_t flags = static_cast<const GumpEvent*>(event)->modifiers;
    if (!(flags & GumpEvent::Press) || (flags & GumpEvent::Repeat))
        return static_cast<int>(flags);
    return playMovie(1, nullptr);
}

void pumpMovie()
{
    // start may delete the player when it fails, so nothing here touches it afterwards.
    if (current && current->startPending())
        current->start();
}

int movieMessageHook(win::HWND, win::UINT message, win::WPARAM, win::LPARAM)
{
    if (!current)
        return 0;
    if (message == MovieEventMessage)
        current->handleGraphEvent();
    else if (message == MovieFrameMessage)
        current->presentLatestFrame();
    return 0;
}

MoviePlayer::MoviePlayer(MovieEndCallback callback)
    : Gump(GumpId(0), gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr, AllButIdle), callback_(callback)
{
    if (parent) {
        rect = parent->rect;
        rect.right -= 1;
        rect.bottom -= 1;
    }
    playerExists = true;
    if (movieHost.window)
        win::setWindowPos(movieHost.window, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
    // Windows keeps a display count for the cursor, and it is hidden below zero. From a count of 2
    // this takes three calls to reach -1, and the single show in close then brings it to 0, which
    // is visible.
    while (win::showCursor(win::FALSE) >= 0) {
    }
    if (movieHost.takePointerCapture)
        savedPointerCapture_ = movieHost.takePointerCapture();
    setKeys({-1});
    grabInput();
    startPending_ = true;
}

MoviePlayer::~MoviePlayer()
{
    releaseGraph();
    if (current == this)
        current = nullptr;
}

// The rasterizer sleeps before the display is switched, and the graph opens only after the switch.
// Each abort here may run close and delete this object, so the function must return at once.
void MoviePlayer::start()
{
    startPending_ = false;
    if (movieHost.sleepRasterizer)
        movieHost.sleepRasterizer();
    if (movieHost.setMovieDisplay && !movieHost.setMovieDisplay(true)) {
        abort();
        return;
    }
    // Remembers whether a switch really took place; without the hook, or after a failed switch,
    // close has nothing to switch back.
    displaySwitched_ = movieHost.setMovieDisplay != nullptr;
    if (!openGraph(index_)) {
        abort();
        return;
    }
    moviePlaying = 1;
}

// Serves both the first start and chained movies, so any earlier graph is released first. On
// failure it shows a message and returns false, leaving the caller to end or answer the movie.
bool MoviePlayer::openGraph(int index)
{
    releaseGraph();
    index_ = index;
    graph_ = std::make_unique<movie::MovieGraph>(soundManager ? soundManager->device() : nullptr);
    const std::string path = moviePathOf(index);
    const movie::HRESULT rendered = graph_->renderFile(win::resolvePath(path));
    char text[512];
    if (rendered != movie::S_OK) {
        std::snprintf(text, sizeof text, "Error playing movie %s: %.256s", path.c_str(), movie::errorText(rendered).c_str());
        warn(text, "Tavorin Error!");
        return false;
    }
    // The window and frame message are set before run, so notifications from the playing graph
    // have somewhere to go.
    graph_->setNotifyWindow(movieHost.window, MovieEventMessage, 0);
    graph_->setFrameMessage(MovieFrameMessage);
    const int height = movieHeights[index];
    // Centres the band on a 480-line screen: height 320 gives top 240 - 160 = 80, and height 480
    // gives top 0.
    movie::HRESULT result = graph_->setWindowPosition(0, 240 - height / 2, 640, height);
    if (result == movie::S_OK)
        result = graph_->run();
    if (result != movie::S_OK) {
        std::snprintf(text, sizeof text, "Error playing movie %s: %.256s", path.c_str(), movie::errorText(result).c_str());
        warn(text, "Error playing movie!");
        return false;
    }
    return true;
}

void MoviePlayer::releaseGraph()
{
    if (graph_) {
        graph_->setVisible(false);
        graph_->stop();
    }
    graph_.reset();
}

void MoviePlayer::presentLatestFrame()
{
    if (!graph_ || !movieHost.presentFrame)
        return;
    int width = 0, height = 0;
    const std::uint64_t number = graph_->latestFrame(&frame_, &width, &height);
    // A frame number already presented is skipped, so repeated messages do not draw the same
    // picture again.
    if (number == framePresented_ || frame_.empty())
        return;
    framePresented_ = number;
    int left = 0, top = 0;
    graph_->bandPosition(&left, &top);
    movieHost.presentFrame(frame_.data(), width, height, left, top);
}

void MoviePlayer::handleGraphEvent()
{
    if (!graph_)
        return;
    long code = 0;
    // Drains the queue past events of no interest and returns when it is empty. An ending event
    // leaves the loop, and whatever is still queued goes with the graph.
    for (;;) {
        if (graph_->getEvent(&code, nullptr, nullptr) != movie::S_OK)
            return;
        if (code == movie::EC_COMPLETE)
            break;
        if (code == movie::EC_ERRORABORT || code == movie::EC_USERABORT) {
            aborted_ = true;  // a movie that cannot go on ends like an aborted one
            break;
        }
    }
    // The old graph goes before finish, because the callback may open the next one in this player.
    releaseGraph();
    finish();
}

void MoviePlayer::abort()
{
    aborted_ = true;
    releaseGraph();
    finish();
}

void MoviePlayer::finish()
{
    int played = aborted_ ? 0 : 1;
    // A callback may chain the next movie; one that cannot play leaves its own callback to answer
    // (with 0), which may chain again.
    while (callback_ && !chained_) {
        readyForAnother_ = true;
        MovieEndCallback callback = callback_;
        // Cleared before the call, so the same callback is not answered twice and one stored by
        // playNext during the call survives. If that next movie fails to open, the loop runs again
        // and answers its callback with 0.
        callback_ = nullptr;
        callback(played);
        readyForAnother_ = false;
        played = 0;
    }
    if (chained_) {
        chained_ = false;
        // The player lives on with the new graph; a leftover abort flag would make that movie
        // report 0 even when played through.
        aborted_ = false;
        return;
    }
    close();
}

void MoviePlayer::playNext(int index, MovieEndCallback callback)
{
    // Stored even when the movie cannot open, since finish relies on finding it here to answer it.
    callback_ = callback;
    if (readyForAnother_ && index >= 0 && index < MovieCount && openGraph(index))
        chained_ = true;
}

void MoviePlayer::close()
{
    // The display is switched back before the rasterizer wakes. Globals are reset before the
    // object goes, as the last step deletes it: through the gump when it has a parent, directly
    // otherwise.
    if (displaySwitched_ && movieHost.setMovieDisplay)
        movieHost.setMovieDisplay(false);
    releaseInput();
    if (current == this)
        current = nullptr;
    if (movieHost.restorePointerCapture)
        movieHost.restorePointerCapture(savedPointerCapture_);
    win::showCursor(win::TRUE);
    playerExists = false;
    moviePlaying = 0;
    if (movieHost.wakeRasterizer)
        movieHost.wakeRasterizer();
    if (parent)
        Gump::close();
    else
        delete this;
}

int MoviePlayer::onKey(int key, std::uint32_t eventFlags)
{
    // Key releases lack the press flag and are swallowed without effect. abort may delete this
    // object, so only a constant is returned after it.
    if ((eventFlags & KeyPressFlag) && (key == KeyEnter || key == KeyEscape || key == KeySpace))
        abort();
    return 1;
}

int MoviePlayer::onKey(GumpEvent* event)
{
    return onKey(event->key, event->modifiers);
}

int MoviePlayer::onMouse(GumpEvent* event)
{
    return onMouse(static_cast<int>(event->type));
}

int MoviePlayer::onMouse(int eventType)
{
    if (eventType == 2)
        abort();
    return 1;
}
