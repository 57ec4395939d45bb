#include "shell/SaveRoundTrip.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <utility>

#include "Gumps/GumpDispatcher.h"
#include "core/CrashBox.h"
#include "core/GameState.h"
#include "core/Random.h"
#include "core/Rect.h"
#include "effects/WeatherSystem.h"
#include "shell/FramePicture.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/PerceivedState.h"
#include "shell/ProcessesLayout.h"
#include "shell/SaveFileDiff.h"
#include "shell/SaveGameManager.h"
#include "shell/SaveMoment.h"
#include "shell/ScriptedInput.h"

namespace {

std::uint32_t intervalMs = 0;
std::uint32_t lastTrip = 0;
int tripCount = 0;
std::vector<std::string> faultLines;
// The picture drawn before the save of a trip made in this frame, until the frame draws its own.
std::optional<FramePicture> pictureBefore;
int pictureTrip = 0;
std::function<void(int)> afterLoad;

// The generators the frame's camera, weather and light steps draw from (a light's flicker, the
// rain's drops): no saved record keeps them, so a trip puts them back after the load, and the
// steps that draw the moment after the load take the draws those before the save took.
struct RandomStates {
    std::uint32_t main = currentRandomState();
    std::uint32_t second = currentRandom15State();
    std::mt19937 weather = weatherSystem.generatorState();

    void restore() const
    {
        seedRandom(main);
        seedRandom15(second);
        weatherSystem.setGeneratorState(weather);
    }
};

// Logs a line of the seam; a failure or difference is also kept for faults().
void report(bool fault, const char* pattern, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    logMessage("%s", text);
    if (fault)
        faultLines.emplace_back(text);
}

// Saves the running game into the scratch slot and reads the slot back with the layout of its
// processes file; false when the save failed.
bool saveScratch(SaveFileDiff::Save& save)
{
    if (!SaveGameManager::save(SaveGameManager::ScratchSlot, nullptr, "round trip"))
        return false;
    save.layout = ProcessesLayout::last();
    std::ifstream in(dataPath("savegame", "roundtrip.sav"), std::ios::binary);
    save.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

// The interface's surfaces drawn as the game's tick draws them.
void drawInterface()
{
    if (gumpDispatcher) {
        const Rect clip{0, 0, 639, 479};
        gumpDispatcher->drawGumps(&clip);
    }
}

// The frame of this moment as the rest of the frame update draws it: the interface, the camera,
// weather and light steps, then the world, into the back buffer and not shown.
std::optional<FramePicture> drawMoment()
{
    if (!gameApp || !gameApp->worldView)
        return std::nullopt;
    drawInterface();
    const FrameSteps game = FrameSteps::game();
    game.camera();
    game.weather();
    game.lights();
    gameApp->drawFrame();
    return FramePicture::ofBackBuffer(*gameApp->worldView);
}

} // namespace

bool SaveRoundTrip::loadFromEnvironment(std::uint32_t now)
{
    setInterval(0, now);
    faultLines.clear();
    const char* text = std::getenv("Q7_SAVE_EVERY");
    if (!text || !*text)
        return true;
    unsigned long long ms = 0;
    if (!ScriptedInput::parseWholeNumber(text, MaxIntervalMs, ms) || ms == 0) {
        std::fprintf(stderr, "Q7_SAVE_EVERY %s: not an interval of 1 to %u ms; no round trips\n", text,
                     static_cast<unsigned>(MaxIntervalMs));
        logMessage("Q7_SAVE_EVERY %s: not an interval of 1 to %u ms; no round trips", text,
                   static_cast<unsigned>(MaxIntervalMs));
        return false;
    }
    setInterval(static_cast<std::uint32_t>(ms), now);
    logMessage("Q7_SAVE_EVERY: a save and load every %u ms", static_cast<unsigned>(ms));
    return true;
}

void SaveRoundTrip::setInterval(std::uint32_t ms, std::uint32_t now)
{
    intervalMs = ms;
    lastTrip = now;
    tripCount = 0;
    pictureBefore.reset();
}

std::uint32_t SaveRoundTrip::interval()
{
    return intervalMs;
}

int SaveRoundTrip::trips()
{
    return tripCount;
}

const std::vector<std::string>& SaveRoundTrip::faults()
{
    return faultLines;
}

void SaveRoundTrip::setAfterLoad(std::function<void(int trip)> change)
{
    afterLoad = std::move(change);
}

bool SaveRoundTrip::hasAfterLoad()
{
    return static_cast<bool>(afterLoad);
}

bool SaveRoundTrip::serve(std::uint32_t now)
{
    if (intervalMs == 0 || now - lastTrip < intervalMs || !SaveMoment::seamMaySave())
        return false;
    lastTrip = now;
    const int trip = ++tripCount;
    const unsigned at = static_cast<unsigned>(now);
    const PerceivedState before = PerceivedState::capture();
    const RandomStates random;
    SaveFileDiff::Save first;
    if (!saveScratch(first)) {
        report(true, "save: round trip %d at %u ms failed: the save", trip, at);
        return true;
    }
    std::optional<FramePicture> picture = drawMoment();
    random.restore();
    // A rasterizer whose pictures cannot be read (one that draws nothing) leaves no picture to
    // compare: nothing a player sees could differ.
    if (!picture)
        report(false, "save: round trip %d: no picture to compare (the rasterizer's cannot be read)", trip);
    if (!SaveGameManager::load(SaveGameManager::ScratchSlot)) {
        report(true, "save: round trip %d at %u ms failed: the load", trip, at);
        return true;
    }
    report(false, "save: round trip %d at %u ms", trip, at);
    if (afterLoad)
        afterLoad(trip);
    SaveFileDiff::Save second;
    if (!saveScratch(second))
        report(true, "save: round trip %d differs: the save after the load failed", trip);
    else
        for (const std::string& line : SaveFileDiff::differences(first, second))
            report(true, "save: round trip %d differs: the saves: %s", trip, line.c_str());
    for (const std::string& line : before.differences(PerceivedState::capture()))
        report(true, "save: round trip %d differs: %s", trip, line.c_str());
    // The frame's own steps draw the moment again (frameDrawn), from the generators as they were.
    random.restore();
    drawInterface();
    pictureBefore = std::move(picture);
    pictureTrip = trip;
    return true;
}

void SaveRoundTrip::frameDrawn()
{
    if (!pictureBefore)
        return;
    const FramePicture before = std::move(*pictureBefore);
    pictureBefore.reset();
    const std::optional<FramePicture> after =
        gameApp && gameApp->worldView ? FramePicture::ofBackBuffer(*gameApp->worldView) : std::nullopt;
    if (!after) {
        report(true, "save: round trip %d differs: the picture after the load cannot be read", pictureTrip);
        return;
    }
    if (const std::string differences = before.differences(*after); !differences.empty())
        report(true, "save: round trip %d differs: the picture: %s", pictureTrip, differences.c_str());
}
