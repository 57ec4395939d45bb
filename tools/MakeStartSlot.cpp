// Makes a save slot that starts the next game at a destination marker: runs the game headless in the
// game folder, takes the player character to the marker (type 1134) of the tag on the map, lets it
// come to rest there and saves the game into the slot, which start.dat then names. Its frames are
// paced, so that the same folder gives the same slot on every machine and load.
//
// Usage: make-start-slot <game folder> <slot> <map> <marker tag>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "core/CrashBox.h"
#include "core/GameState.h"
#include "core/PathScratch.h"
#include "core/ProcessTable.h"
#include "core/Version.h"
#include "motion/movement/QOMovementCon.h"
#include "render/GlideEntryPoints.h"
#include "scene/CameraController.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/GameSettings.h"
#include "shell/SaveGameManager.h"
#include "shell/ScriptTargets.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemSearch.h"

namespace {

constexpr int markerType = 1134;
// The player character stands on the marker when it rests within this many units of it (x and y).
constexpr float onMarker = 48.0f;
// Frames the player character's place must keep still before the game is saved.
constexpr int restFrames = 10;
// Every frame counts as this many milliseconds of every clock of the game, however long it took.
constexpr std::uint32_t frameMs = 50;
// Frames after which a player character that never came to rest on the marker is given up on.
constexpr int frameLimit = 20000;

bool parseWhole(const char* text, long low, long high, long& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text && errno == 0 && end && *end == '\0' && value >= low && value <= high;
}

struct Request {
    int slot = 0;
    int map = 0;
    int tag = 0;
};

// What the frames did: empty while they go on, then "saved" or why not.
struct Progress {
    Request request;
    bool moved = false;
    int frame = 0;
    int restingSince = 0;
    Vector3 marker;
    Vector3 last;
    std::string outcome;
};

Progress progress;

Item* findMarker(int map, int tag)
{
    ItemSearch cursor;
    return findItemWithTag(cursor, map, tag, markerType);
}

void finish(const std::string& outcome)
{
    progress.outcome = outcome;
    quitRequested = true;
}

// Runs once a frame, before the camera's step.
void step()
{
    Progress& p = progress;
    if (!p.outcome.empty())
        return;
    if (++p.frame > frameLimit) {
        finish("the player character did not come to rest on the marker");
        return;
    }
    if (!ScriptTargets::playerInWorld())
        return;
    if (!p.moved) {
        // The map's store is loaded for the search when it is not the current one.
        if (!gameMapTable->getMap(p.request.map)) {
            finish("the game has no map " + std::to_string(p.request.map));
            return;
        }
        Item* marker = findMarker(p.request.map, p.request.tag);
        if (!marker) {
            finish("map " + std::to_string(p.request.map) + " has no marker (type 1134) of tag " +
                   std::to_string(p.request.tag));
            return;
        }
        gameApp->changeMap(p.request.map, marker, false, nullptr, nullptr, false);
        p.moved = true;
        return;
    }
    Item* marker = gameApp->currentMap && gameApp->currentMap->number == p.request.map
                       ? findMarker(p.request.map, p.request.tag)
                       : nullptr;
    Item* avatar = gameApp->getAvatar();
    QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(avatar));
    if (!marker || !controller)
        return;
    p.marker = Vector3::fromPosition(marker->getWorldPosition());
    const Vector3 at = Vector3::fromPosition(avatar->getWorldPosition());
    const bool still = controller->isIdle() && (at - p.last).length() < 0.5f &&
                       std::hypot(at.x - p.marker.x, at.y - p.marker.y) <= onMarker;
    p.last = at;
    if (!still) {
        p.restingSince = p.frame;
        return;
    }
    if (p.frame - p.restingSince < restFrames)
        return;
    const std::string label = "map " + std::to_string(p.request.map) + " marker " + std::to_string(p.request.tag);
    SaveGameManager::save(p.request.slot, label.c_str(), label.c_str());
    finish(SaveGameManager::streamError ? "the game could not be saved" : "saved");
}

} // namespace

int main(int argc, char** argv)
{
    long slot = 0, map = 0, tag = 0;
    if (argc != 5 || !parseWhole(argv[2], 1, 999999, slot) || !parseWhole(argv[3], 0, GameMapTable::mapCount - 1, map)
        || !parseWhole(argv[4], 0, 65535, tag)) {
        std::fprintf(stderr, "usage: make-start-slot <game folder> <slot (1 to 999999)> <map (0 to %d)> <marker tag "
                             "(0 to 65535)>\n",
                     GameMapTable::mapCount - 1);
        return 2;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(argv[1], error);
    if (error || !std::filesystem::is_directory(folder / "static", error)) {
        std::fprintf(stderr, "make-start-slot: %s is no game folder (it has no static folder)\n", argv[1]);
        return 1;
    }
    std::filesystem::current_path(folder, error);
    if (error) {
        std::fprintf(stderr, "make-start-slot: cannot enter %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    progress.request = Request{static_cast<int>(slot), static_cast<int>(map), static_cast<int>(tag)};

    // Q7_LOG=1 shows the game's diagnostic traces on standard error, as q7 does.
    if (const char* log = std::getenv("Q7_LOG"); log && *log && std::strcmp(log, "0") != 0)
        setLogSink([](const char* text) { writeLogLine(stderr, text); });

    // The game runs without a display or sound device of its own, and without a test script.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("Q7_HEADLESS", "1", 1);
    // The slot comes out the same on every machine and load: the frames are paced, and none of the
    // test seams that change a run applies.
    for (const char* seam : {"Q7_SCRIPT", "Q7_FRAME_MS", "Q7_SAVE_EVERY", "Q7_CLOCK_NEAR_WRAP"})
        unsetenv(seam);
    setPacedFrames(frameMs);

    const std::string commandLine = "\"" + (folder / "q7").string() + "\"";
    locateSettingsFile(gameSettings, commandLine);
    readSettings(gameSettings);
    allocatePathScratch();
    initProcessTable();
    composeVersionText();
    glideEntryPoints.load();
    FrameSteps steps = FrameSteps::game();
    steps.camera = [] {
        step();
        if (gameApp && gameApp->camera)
            FrameSteps::game().camera();
    };
    setFrameSteps(steps);
    const int exitCode = gameMain(nullptr, nullptr, commandLine.c_str(), 1);
    glideEntryPoints.unload();
    freePathScratch();

    if (progress.outcome != "saved") {
        std::fprintf(stderr, "make-start-slot: %s\n",
                     progress.outcome.empty() ? ("the game ended before the slot was saved (exit code " + std::to_string(exitCode) + ")").c_str()
                                              : progress.outcome.c_str());
        return 1;
    }
    std::printf("slot %ld starts on map %ld at marker %ld (%.0f, %.0f, %.0f)\n", slot, map, tag, progress.marker.x,
                progress.marker.y, progress.marker.z);
    return 0;
}
