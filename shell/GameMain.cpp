#include "shell/GameMain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/movie/MoviePlayer.h"
#include "audio/SoundManager.h"
#include "core/BackgroundLoader.h"
#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "core/GameState.h"
#include "core/PathScratch.h"
#include "core/ProcessTable.h"
#include "core/Random.h"
#include "core/StringUtil.h"
#include "core/Version.h"
#include "core/window/Framework.h"
#include "core/window/KRVApplication.h"
#include "Gumps/Gump.h"
#include "npc/NPCDataManager.h"
#include "platform/win/FatalSignals.h"
#include "platform/win/FileSystem.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/InstanceLock.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Sync.h"
#include "platform/win/System.h"
#include "platform/win/Time.h"
#include "platform/win/Window.h"
#include "scene/BitmapManager.h"
#include "shell/FrameUpdate.h"
#include "shell/CharacterFile.h"
#include "shell/ClockNearWrap.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameSetup.h"
#include "audio/movie/MovieScreen.h"
#include "shell/GameMovieHost.h"
#include "shell/GameTick.h"
#include "shell/GameTime.h"
#include "shell/InstalledHooks.h"
#include "shell/PartClocks.h"
#include "shell/SaveGameManager.h"
#include "shell/SaveRoundTrip.h"
#include "render/DeviceListDialog.h"
#include "shell/ScriptedInput.h"
#include "shell/ScriptTargets.h"
#include "shell/StartupReport.h"
#include "shell/WorldClock.h"
#include "world/GameMapTable.h"
#include "world/fastarea/TrigTables.h"

namespace {

win::HINSTANCE programInstance = nullptr;
win::HANDLE runningEvent = nullptr;
bool frameworkStarted = false;
// The game object made by start-up; the main loop's exit path deletes it, whichever way its
// window went.
GameApp* ownedGameApp = nullptr;
// setPacedFrames: the frame every clock counts; 0 for none.
std::uint32_t pacedFrameMs = 0;
// Where a paced platform tick count starts: far from 0, which timers take for "not set".
constexpr win::DWORD PacedTickBase = 1'000'000;

win::DWORD pacedTickCount()
{
    return PacedTickBase + ScriptedInput::pacedTime();
}

void deleteItemPoolFiles()
{
    char name[32];
    for (int map = 0; map < GameMapTable::mapCount; ++map) {
        std::snprintf(name, sizeof name, "nonfixed.%d", map);
        win::deleteFile(dataPath("savegame", name).c_str());
    }
}

struct GameMainArgs {
    win::HINSTANCE instance;
    win::HINSTANCE previous;
    const char* commandLine;
    int showCommand;
};

int runGameMain(void* context)
{
    const auto* args = static_cast<const GameMainArgs*>(context);
    return gameMain(args->instance, args->previous, args->commandLine, args->showCommand);
}

} // namespace

void setPacedFrames(std::uint32_t frameMs)
{
    pacedFrameMs = std::min(frameMs, ScriptedInput::MaxFixedFrameMs);
}

bool programNameStartsGame(const char* commandLine)
{
    if (!commandLine)
        return false;
    // The program path: up to the closing quote when quoted, else up to the first blank.
    const char* start = commandLine;
    const char* end;
    if (*start == '"') {
        ++start;
        end = std::strchr(start, '"');
        if (!end)
            end = start + std::strlen(start);
    } else {
        end = start;
        while (*end && *end != ' ')
            ++end;
    }
    char buffer[256];
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(end - start), sizeof buffer - 1);
    std::memcpy(buffer, start, length);
    buffer[length] = '\0';
    upperCaseString(buffer);

    std::string drive, folder, name, extension;
    win::splitPath(buffer, drive, folder, name, extension);
    return name.find("Q7") != std::string::npos;
}

int runTrapped(int (*body)(void*), void* context, bool trapErrors, bool showErrors)
{
    if (!trapErrors)
        return body(context);
    // A fatal signal ends in the same report, written as a signal handler may.
    win::installFatalSignalHandlers(reportCrashFromSignal, crashExitCode, showErrors);
    try {
        const int result = body(context);
        win::removeFatalSignalHandlers();
        return result;
    } catch (...) {
        win::removeFatalSignalHandlers();
        crashBox();
        if (showErrors)
            throw;
        std::fflush(nullptr);
        std::_Exit(crashExitCode);
    }
}

int winMain(win::HINSTANCE instance, win::HINSTANCE previous, const char* commandLine, int showCommand)
{
    if (win::findWindowClassRunning("KRVBasicClass")) {
        win::messageBox(nullptr, "An instance of Sorn is already running.", nullptr, win::MB_OK | win::MB_ICONINFORMATION);
        return 0;
    }
    loadSettings(gameSettings);
    allocatePathScratch();
    initProcessTable();
    const bool startsGame = programNameStartsGame(commandLine);
    composeVersionText();

    int result = -1;
    if (startsGame) {
        GameMainArgs args{instance, previous, commandLine, showCommand};
        result = runTrapped(runGameMain, &args, gameSettings.trapErrors.value != 0, gameSettings.showErrors.value != 0);
    }
    freePathScratch();
    return result;
}

InstanceCheck checkSingleInstance()
{
    if (runningEvent)
        return InstanceCheck::Alone;
    runningEvent = win::createEvent(0, 0, "ORVALIS_RUNNING");
    if (!runningEvent)
        return InstanceCheck::Unguarded;
    if (win::getLastError() == win::ERROR_ALREADY_EXISTS) {
        win::closeHandle(runningEvent);
        runningEvent = nullptr;
        return InstanceCheck::AnotherCopy;
    }
    return InstanceCheck::Alone;
}

bool initRuntime()
{
    gameMode = 1;
    dataFolder = gameSettings.programFolder;
    while (dataFolder.size() > 1 && (dataFolder.back() == '/' || dataFolder.back() == '\\'))
        dataFolder.pop_back();
    runtimeFolder = "RUNTIME";

    const int use16BitTextures = gameSettings.use16BitTextures.value;
    const int useCompressedTextures = gameSettings.useCompressedTextures.value;
    BackgroundLoader::startMeshLoader(gameSettings.meshCacheMemorySize.value, gameSettings.maxMeshesPerFrame.value);
    GameSetup::notifyObserver("loader A", true);
    BackgroundLoader::startInstanceLoader(gameSettings.maxInstancesPerFrame.value);
    GameSetup::notifyObserver("loader B", true);

    initFramework(programInstance, 1, 0x4000, 4096, 0, -1);
    frameworkStarted = true;
    GameSetup::notifyObserver("framework", true);
    registerDeviceListTemplate();
    soundSwitch = true;

    gameSetup = new GameSetup;
    GameSetup::notifyObserver("game set-up", true);
    theApp.pumpMessages();
    if (!gameSetup->createManagers())
        return false;

    if (useCompressedTextures)
        gameSetup->useCompressedTextures(1);
    else
        gameSetup->use16BitTextures(use16BitTextures);

    if (npcData)
        npcData->resetLiveItems();
    if (currentBitmapManager) {
        currentBitmapManager->resetTextureIds();
        currentBitmapManager->reportUnusableArchives();
    }

    deleteItemPoolFiles();
    TrigTables::build();
    (new GameMapTable(GameMapContext{dataFolder, &gameMode, gameSetup->textures16 == 1, &SaveGameManager::loading,
                                      gameSettings.tintProblemChunkCrossingItems.value != 0, &smoothedFrameRate,
                                      [] { return worldClock ? worldClock->clock.timeOfDay : 0u; }}))
        ->init();
    GameSetup::notifyObserver("map table", true);
    return true;
}

void onOpeningMovieEnd(int /*played*/)
{
    if (soundManager)
        soundManager->setPaused(false);
}

void restartSoundManager()
{
    soundManager->shutdown();
    soundManager->configure(gameSettings.aSoundCount.value, gameSettings.naSoundCount.value,
                            gameSettings.enable3D.value, gameSettings.falloff2D.value,
                            gameSettings.streamDuration.value);
    soundManager->setSpeakerConfig(gameSettings.speakerConfig.value, gameSettings.speakerGeometry.value);
    soundManager->init(gameApp->getWindow());
}

namespace gamemain {

// Movies play from the setting MoviePath in the game window.
void connectMovies()
{
    moviePath = gameSettings.moviePath.value;
    installGameMovieHost(gameApp ? gameApp->getWindow() : nullptr);
}

} // namespace gamemain

bool initGame()
{
    if (std::strlen(gameSettings.start.value) > 5 &&
        loadCharacterFile(gameSettings.start.value, [] {
            if (soundSwitch && gameApp && soundManager)
                restartSoundManager();
        })) {
        ownedGameApp = gameApp;
        gamemain::connectMovies();
        return true;
    }

    SaveGameHeader header;
    const int slot = SaveGameManager::readHeader(-1, header);

    ownedGameApp = new GameApp;
    GameSetup::notifyObserver("game object", true);
    const Vector3 start(header.avatarPosition[0], header.avatarPosition[1], header.avatarPosition[2]);
    ownedGameApp->startPosition = start;
    if (!ownedGameApp->init(header.startMap, &start, header.yaw))
        return false;
    // The header's time and day replace the setting StartTimeOfDay: a new game's default header
    // starts at 06:00 on day 0.
    if (worldClock)
        worldClock->clock.set(header.timeOfDay, header.day);

    if (soundSwitch && gameApp && soundManager)
        restartSoundManager();
    gamemain::connectMovies();

    if (slot == 0) {
        if (soundManager)
            soundManager->setPaused(true);
        playMovie(0, onOpeningMovieEnd);
    }

    gameApp->startWorld();

    if (slot > 0) {
        SaveGameManager::load(slot);
    } else {
        for (const char* name : {"start.dat", "processes.dat", "diary.txt"})
            win::deleteFile(dataPath("savegame", name).c_str());
        deleteItemPoolFiles();
    }
    return true;
}

void shutdownRuntime()
{
    gameMovieScreen().close();
    // A quit message that came without the window going (or a failed stage two) leaves the window
    // open: destroying it first lets the game object release the game.
    if (ownedGameApp) {
        ownedGameApp->destroy();
        delete ownedGameApp;
        ownedGameApp = nullptr;
        GameSetup::notifyObserver("game object", false);
    }
    if (gameSetup) {
        delete gameSetup;
        gameSetup = nullptr;
        GameSetup::notifyObserver("game set-up", false);
    }
    delete gameMapTable;
    if (frameworkStarted) {
        shutdownFramework();
        frameworkStarted = false;
        GameSetup::notifyObserver("framework", false);
    }
    if (loaderB) {
        BackgroundLoader::stopInstanceLoader();
        GameSetup::notifyObserver("loader B", false);
    }
    if (loaderA) {
        BackgroundLoader::stopMeshLoader();
        GameSetup::notifyObserver("loader A", false);
    }
    if (runningEvent) {
        win::closeHandle(runningEvent);
        runningEvent = nullptr;
    }
    gameMode = 0;
}

int gameMain(win::HINSTANCE instance, win::HINSTANCE, const char*, int)
{
    programInstance = instance;
    switch (checkSingleInstance()) {
    case InstanceCheck::Alone:
        break;
    case InstanceCheck::AnotherCopy:
        return 0;
    case InstanceCheck::Unguarded:
        // Two copies on one save folder would spoil each other's files: better not to start.
        std::string problem = win::InstanceLock::folderProblem();
        if (problem.empty())
            problem = "cannot be used";
        StartupReport::note("The game cannot make sure that it runs only once: its lock folder " +
                            win::InstanceLock::runtimeFolder() + " " + problem + ".");
        StartupReport::show();
        return startupFailedExitCode;
    }

    // Before anything reads the tick count.
    ClockNearWrap::loadFromEnvironment();
    // Read before start-up so that its dialog actions can answer a device choice.
    ScriptedInput script;
    script.loadFromEnvironment();
    script.makeCurrent();
    // A scripted run paces the animation controllers by frames, as its own clock is paced; walks,
    // the other parts that keep time of their own and the world's frame step follow the same time,
    // so that on a loaded machine a body walks, and its fight counts down, no further in a frame
    // than its clips play.
    // Paced frames without a script pace the platform's tick count too, which every other clock reads.
    const bool pacedAnimation = !script.actions().empty() || pacedFrameMs != 0;
    if (pacedAnimation) {
        if (pacedFrameMs != 0) {
            ScriptedInput::setFixedFrame(pacedFrameMs);
            ScriptedInput::setPacedTime(0);
            win::setTickSource(pacedTickCount);
        } else {
            ScriptedInput::loadFixedFrameFromEnvironment();
        }
        ScriptedInput::paceFrame(win::timeGetTime());
        ClockNearWrap::startPacedTime();
        partclocks::set(ScriptedInput::pacedTime);
        GameTick::setTimeSources(ScriptedInput::pacedTime, nullptr);
        SaveRoundTrip::loadFromEnvironment(ScriptedInput::pacedTime());
    }

    // Data files the game cannot use are told with the start-up's outcome, and once it is over
    // as they are found.
    FileProblems::setSink([](const std::string& line) { StartupReport::warn(line); });
    // A failed start-up tears down what it made and answers a failure code.
    if (!initRuntime() || !initGame()) {
        if (!StartupReport::failed())
            StartupReport::note("Start-up failed.");
        StartupReport::show();
        FileProblems::setSink(nullptr);
        shutdownRuntime();
        ClockNearWrap::turnOff();
        return startupFailedExitCode;
    }
    StartupReport::show();
    ClockNearWrap::startWorldClock();
    // Start-up has run every installer and entered the world: a hook still empty is a fault.
    reportEmptyHooks();
    FileProblems::setSink([](const std::string& line) {
        StartupReport::warn(line);
        StartupReport::show();
    });

    const ScriptedInput::Targets scriptTargets = ScriptTargets::game();
    script.clock(win::timeGetTime());

    while (theApp.pumpMessages()) {
        if (!script.finished())
            script.runDue(script.clock(win::timeGetTime()), scriptTargets);
        if (Gump::grabbingGump()) {
            // The world is frozen: input, gumps and view are served, the clock stands still, and the
            // frozen time is not counted as a frame later. Paced to the tick like a running frame;
            // the animation time paces on, for the open book's own animation.
            win::sleepUntilNextTick();
            if (pacedAnimation)
                ScriptedInput::paceFrame(win::timeGetTime());
            if (gameApp)
                gameApp->tick(0);
            if (gameTick)
                gameTick->setLastStamp(pacedAnimation ? ScriptedInput::pacedTime() : win::timeGetTime());
            if (gameApp)
                gameApp->render();
        } else {
            if (pacedAnimation)
                ScriptedInput::paceFrame(win::timeGetTime());
            runProcesses();
            updateGame();
        }
        pumpMovie();
        if (quitRequested && gameApp)
            gameApp->destroy();
        randomBelow(100);
    }

    FileProblems::setSink(nullptr);
    shutdownRuntime();
    // The quit is served: a later game in this process starts without it.
    quitRequested = false;
    // The paced clock ends with its script: a later game in this process keeps the platform's.
    if (pacedAnimation) {
        partclocks::set(nullptr);
        GameTick::setTimeSources(nullptr, nullptr);
        SaveRoundTrip::setInterval(0, 0);
        win::setTickSource(nullptr);
    }
    ClockNearWrap::turnOff();
    return theApp.exitCode;
}
