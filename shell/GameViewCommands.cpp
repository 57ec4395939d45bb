/*
 * Turns key events into actions on the game view, its world, the pointer state, the clock and the
 * debug displays. A handler receives an untyped event, reads it as a GumpEvent, filters it by its
 * press and repeat bits, and then acts on globals that it looks up and tests at each call, since a
 * key can arrive while they are null. The register functions tie command names to handlers in a
 * KeymapManager, while findUnregisteredGameViewCommand hands out a second set by name without
 * registering it.
 */
#include "shell/GameViewCommands.h"

#include <cstdio>
#include <cstring>

#include "Gumps/GumpEvent.h"
#include "audio/SoundManager.h"
#include "core/GameState.h"
#include "npc/NPCRecord.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/KeymapCommandTable.h"
#include "shell/KeymapManager.h"
#include "shell/LightingCommands.h"
#include "shell/PointerState.h"
#include "shell/WorldClock.h"
#include "shell/debug/DebugDrawList.h"
#include "shell/debug/FrameMetrics.h"
#include "shell/debug/FrameRateTestProc.h"
#include "shell/debug/ProbeTestCommands.h"
#include "ui/WorldMapGump.h"
#include "platform/win/Time.h"

namespace {

constexpr int F1Key = 112;
constexpr std::uint32_t HourUnits = 540000;
constexpr std::uint32_t MinuteUnits = 9000;

// The cast is unchecked and the result is a reference, so callers must test the pointer for null
// first and pass only real GumpEvent objects.
const GumpEvent& keyEvent(const void* event)
{
    return *static_cast<const GumpEvent*>(event);
}

bool isPress(const GumpEvent& event)
{
    return event.modifiers & GumpEvent::Press;
}

// A held key sends presses that also carry the Repeat bit; leaving them out makes a toggle flip
// once per keystroke instead of flickering while the key is down.
bool isFreshPress(const GumpEvent& event)
{
    return isPress(event) && !(event.modifiers & GumpEvent::Repeat);
}

// The Repeat bit has a second meaning here: without Press it marks a key that was down and has now
// come up. An event with neither bit is neither a press nor a release.
bool isRelease(const GumpEvent& event)
{
    return !isPress(event) && (event.modifiers & GumpEvent::Repeat);
}

// The handler of a command that acts on the game view's fresh presses.
template <void (*Action)(GameViewGump&)>
int onFreshPress(const void* event)
{
    GameViewGump* view = gameViewGump();
    if (event && view && isFreshPress(keyEvent(event)))
        Action(*view);
    return 0;
}

// Held follows the key's current state, while the Tap bit is only ever added here. A press and
// release that both arrive before the view looks therefore still leave a trace in keyTaps.
template <std::uint8_t GameViewGump::*Held, std::uint8_t Tap>
int holdPointerKey(const void* event)
{
    if (GameViewGump* view = gameViewGump(); event && view) {
        const bool press = isPress(keyEvent(event));
        view->*Held = press ? 1 : 0;
        if (press)
            view->keyTaps |= Tap;
    }
    return 0;
}

// A button of the keyboard pointer: the press and the release go to the game view as that mouse
// button's, at the pointer's position.
template <std::uint8_t GameViewGump::*Held, std::uint32_t Down, std::uint32_t Up>
int pointerButton(const void* event)
{
    GameViewGump* view = gameViewGump();
    if (!event || !view)
        return 0;
    const GumpEvent& key = keyEvent(event);
    // Auto-repeats are dropped so that holding the key gives one button-down, as a real mouse
    // button does, and not a stream of them.
    if (isPress(key) && (key.modifiers & GumpEvent::Repeat))
        return 0;
    // The event is copied because the original is const and belongs to the caller; only position
    // and type are replaced, so the modifiers reach onMouse unchanged.
    GumpEvent button = key;
    button.x = pointerState.cursorX;
    button.y = pointerState.cursorY;
    if (isPress(key)) {
        view->*Held = 1;
        button.type = Down;
    } else {
        view->*Held = 0;
        button.type = Up;
    }
    view->onMouse(&button);
    return 0;
}

// Examining lasts as long as the key is held. Auto-repeats merely set it again, and only a true
// release goes on to call setInputEnabled(0).
int examineCommand(const void* event)
{
    GameViewGump* view = gameViewGump();
    if (!event || !view)
        return 0;
    const GumpEvent& key = keyEvent(event);
    view->examining = isPress(key) ? 1 : 0;
    if (isRelease(key))
        view->setInputEnabled(0);
    return 0;
}

int activateInventoryCommand(const void* event)
{
    GameViewGump* view = gameViewGump();
    if (!event || !view || !isFreshPress(keyEvent(event)))
        return 0;
    GameViewWorld& world = view->world();
    if (world.avatarHasCombatant() && !world.avatarBusy() && world.barElementAvailable(6))
        world.toggleBackpack();
    // The pointer mode is refreshed on every fresh press, even when the conditions above kept the
    // backpack from toggling.
    view->updatePointerMode();
    return 0;
}

int beltCommand(const void* event)
{
    GameViewGump* view = gameViewGump();
    if (!event || !view || !isFreshPress(keyEvent(event)))
        return 0;
    GameViewWorld& world = view->world();
    // All twelve belt commands share this handler, so the slot comes from the key itself and not
    // from the command's name: F1 (112) gives slot 0 and F12 (123) gives 11. The range test below
    // makes any other key do nothing.
    const int slot = (keyEvent(event).key & 0xFF) - F1Key;
    if (world.avatarHasCombatant() && !world.avatarBusy() && slot >= 0 && slot < 12)
        world.useToolbeltSlot(slot);
    return 0;
}

// The setting is global, but the handler runs through onFreshPress, so the key has no effect while
// there is no game view.
void invertMouse(GameViewGump&)
{
    pointerState.pitchDirection = pointerState.pitchDirection ? 0 : 1;
}

void togglePitchLock(GameViewGump& view)
{
    view.pitchLocked = view.pitchLocked ? 0 : 1;
}

void toggleHand(GameViewGump& view)
{
    view.togglePointerMode();
}

void cycleBar(GameViewGump& view)
{
    view.world().cycleBarMode();
}

void toggleEquipment(GameViewGump& view)
{
    view.world().toggleBarEquipment();
}

int exitToOldCamera(const void* event)
{
    if (!event || !isFreshPress(keyEvent(event)))
        return 0;
    // The quit request does not depend on the view; only restoring the pointer does.
    quitRequested = true;
    if (GameViewGump* view = gameViewGump())
        view->world().setPointerVisible(true);
    return 0;
}

// Drops a scripted controller, if one is active, and then quits exactly as exitToOldCamera does.
// The event is passed on unchanged, so it meets the same fresh-press test again.
int exitToNewCamera(const void* event)
{
    if (!event || !isFreshPress(keyEvent(event)))
        return 0;
    if (GameViewGump* view = gameViewGump(); view && view->world().hasScriptedController())
        view->world().dropScriptedController();
    return exitToOldCamera(event);
}

// Sensitivity acts on every event of its key: the press, each auto-repeat and the release.
template <int Numerator, int Denominator>
int scaleSensitivity(const void* event)
{
    // The casts matter: in integers 5/4 would be 1 and 4/5 would be 0. One tap counts twice, for
    // press and release, so 5/4 takes a sensitivity of 1.0 to 1.5625. No limit is applied here.
    if (event)
        pointerState.lookSensitivity *= static_cast<float>(Numerator) / static_cast<float>(Denominator);
    return 0;
}

int flushMusic(const void* event)
{
    if (event && isFreshPress(keyEvent(event)) && soundManager)
        soundManager->stopSounds(false, true);
    return 0;
}

int flushSpells(const void* event)
{
    if (GameViewGump* view = gameViewGump(); event && view && isFreshPress(keyEvent(event)))
        view->world().flushAvatarSpells();
    return 0;
}

// Serves both the next and the previous command, and either one ends on page 1 with the metrics
// restarted from the current time.
int monoScreenCommand(const void* event)
{
    if (!event || !isFreshPress(keyEvent(event)))
        return 0;
    frameMetrics.hidePage();
    frameMetrics.setPage(1);
    frameMetrics.reset(win::timeGetTime());
    frameMetrics.showPage();
    return 0;
}

int avatarPathfind(const void* event)
{
    if (!event || !isFreshPress(keyEvent(event)))
        return 0;
    GameViewGump* view = gameViewGump();
    if (!view)
        return 0;
    GameViewWorld* world = &view->world();
    // The lambdas hold a plain pointer to the world, so the world must outlive every call the test
    // process makes through them.
    FrameRateTestProc::Avatar avatar{[world] { return world->avatarWalksPath(); },
                                     [world](const Vector3& target) { world->startAvatarPathfind(target); }};
    new FrameRateTestProc(avatar, gameSettings.programFolder, [] { return win::timeGetTime(); });
    return 0;
}

// Auto-repeats count here, so a held key keeps setting the shift. The four commands share this
// handler, which looks up the command bound to the key and reads size and direction from its name.
int passTime(const void* event)
{
    if (!event || !isPress(keyEvent(event)) || !gameApp || !keymapManager)
        return 0;
    const KeyCommand* command = keymapManager->findCommandByCode(KeymapManager::keyCodeFromEvent(keyEvent(event)));
    if (!command)
        return 0;
    const std::string& name = command->name;
    // Any name without "hour" counts as a minute, and a leading "unpass" makes the shift negative:
    // "unpass_one_hour" gives -540000 and "pass_one_minute" gives 9000. Renaming a command can
    // thus change what it does.
    const float units = name.find("hour") != std::string::npos ? static_cast<float>(HourUnits)
                                                                : static_cast<float>(MinuteUnits);
    gameApp->setClockShift(name.rfind("unpass", 0) == 0 ? -units : units);
    return 0;
}

// Replaces the time within the day and keeps the day number, so jumping to an earlier hour does
// not move the calendar.
void setTimeOfDay(std::uint32_t time)
{
    if (!worldClock)
        return;
    worldClock->clock.set(time, worldClock->clock.day);
}

int sunriseSunset(const void* event)
{
    if (!event || !isFreshPress(keyEvent(event)) || !worldClock)
        return 0;
    // An hour is 540000 units, so dividing by 150 gives seconds. From 6:30 (23400) up to 17:30
    // (63000) the clock jumps to 17:30, otherwise to 6:30. Each target falls in the other's range,
    // so repeated presses alternate.
    const std::uint32_t t = worldClock->clock.timeOfDay / 150u;
    setTimeOfDay(t >= 23400u && t < 63000u ? 9450000u : 3510000u);
    return 0;
}

int toggleSun(const void* event)
{
    if (!event || !isFreshPress(keyEvent(event)) || !worldClock)
        return 0;
    // Before 10:00 the clock goes to 10:00 (5400000 units); from then on it goes to midnight.
    setTimeOfDay(worldClock->clock.timeOfDay / HourUnits < 10u ? 5400000u : 0u);
    return 0;
}

int toggleWind(const void* event)
{
    if (GameViewGump* view = gameViewGump(); event && view && isFreshPress(keyEvent(event)))
        view->world().strengthenWind(50);
    return 0;
}

int toggleStorms(const void* event)
{
    if (GameViewGump* view = gameViewGump(); event && view && isFreshPress(keyEvent(event)))
        view->world().toggleStorms();
    return 0;
}

int toggleFly(const void* event)
{
    if (GameViewGump* view = gameViewGump(); event && view && isFreshPress(keyEvent(event)))
        view->world().toggleAvatarFlying();
    return 0;
}

int toggleInvulnerable(const void* event)
{
    if (!event || !isFreshPress(keyEvent(event)))
        return 0;
    // Record 0 is the avatar's; the exclusive-or flips this one flag and leaves the others alone.
    if (NPCRecord* avatar = getNpcRecord(0))
        avatar->flags ^= NPCRecord::flagInvulnerable;
    return 0;
}

int takeScreenshot(const void* event)
{
    // Acts when the key comes up, so holding it down still yields a single screenshot.
    if (event && isRelease(keyEvent(event)) && gameApp && gameApp->worldView)
        gameApp->worldView->takeScreenshot();
    return 0;
}

// The walk-speed keys change the look sensitivity, on fresh presses.
template <int Numerator, int Denominator>
int walkSpeed(const void* event)
{
    // Unlike scaleSensitivity, one tap scales once: 1.0 becomes 1.25, and the opposite key brings
    // it back to about 1.0.
    if (event && isFreshPress(keyEvent(event)))
        pointerState.lookSensitivity *= static_cast<float>(Numerator) / static_cast<float>(Denominator);
    return 0;
}

// This template and the three after it fix a number at compile time, so that a function needing an
// extra argument fits the handler form, which takes only the event.
template <int Level>
int lightQuality(const void* event)
{
    return lightQualityCommand(event, Level);
}

template <int Component, int Delta>
int sunColour(const void* event)
{
    return sunColourCommand(event, Component, Delta);
}

template <int N>
int probeTest(const void* event)
{
    return probeTestCommand(event, N);
}

template <int Category>
int debugCategory(const void* event)
{
    return toggleDebugCategoryCommand(event, Category);
}

} // namespace

// Names must match exactly, including case; an unknown name gives null, which the caller has to
// expect.
KeyCommandHandler findUnregisteredGameViewCommand(std::string_view name)
{
    static constexpr struct {
        std::string_view name;
        KeyCommandHandler handler;
    } handlers[] = {
        {"walkspeed_increase", walkSpeed<5, 4>},
        {"walkspeed_decrease", walkSpeed<4, 5>},
        {"lowest_light_quality", lightQuality<0>},
        {"low_light_quality", lightQuality<1>},
        {"medium_light_quality", lightQuality<2>},
        {"high_light_quality", lightQuality<3>},
        {"sun_red_up", sunColour<0, 1>},
        {"sun_red_down", sunColour<0, -1>},
        {"sun_green_up", sunColour<1, 1>},
        {"sun_green_down", sunColour<1, -1>},
        {"sun_blue_up", sunColour<2, 1>},
        {"sun_blue_down", sunColour<2, -1>},
        {"toggle_collision_debug", debugCategory<0>},
        {"toggle_physics_debug", debugCategory<1>},
        {"toggle_fast_area_debug", debugCategory<2>},
        {"toggle_wall_debug", debugCategory<3>},
        {"toggle_pathfind_debug", debugCategory<4>},
        {"probe_test1", probeTest<1>},
        {"probe_test2", probeTest<2>},
        {"probe_test3", probeTest<3>},
        {"probe_test4", probeTest<4>},
        {"probe_test5", probeTest<5>},
        {"probe_test6", probeTest<6>},
        {"probe_test7", probeTest<7>},
        {"probe_test8", probeTest<8>},
    };
    for (const auto& entry : handlers)
        if (entry.name == name)
            return entry.handler;
    return nullptr;
}

int toggleDebugCategoryCommand(const void* event, int category)
{
    if (event && isFreshPress(keyEvent(event)) && debugDrawList)
        debugDrawList->toggleCategory(category);
    return 0;
}

// The commands start with the key "undefined". The belt shortcuts are not in this table and need
// their own call to registerBeltCommands.
void registerGameViewCommands(KeymapManager* keymap)
{
    if (!keymap)
        return;
    const struct {
        const char* name;
        KeyCommandHandler handler;
        int category;
    } commands[] = {
        {"mouse_left", holdPointerKey<&GameViewGump::keyLeft, GameViewGump::TapLeft>, 0},
        {"mouse_right", holdPointerKey<&GameViewGump::keyRight, GameViewGump::TapRight>, 0},
        {"mouse_up", holdPointerKey<&GameViewGump::keyUp, GameViewGump::TapUp>, 0},
        {"mouse_down", holdPointerKey<&GameViewGump::keyDown, GameViewGump::TapDown>, 0},
        {"mouse_button1", pointerButton<&GameViewGump::keyButton1, GumpEvent::LeftDown, GumpEvent::LeftUp>, 0},
        {"mouse_button2", pointerButton<&GameViewGump::keyButton2, GumpEvent::RightDown, GumpEvent::RightUp>, 0},
        {"activate_hand", onFreshPress<toggleHand>, 1},
        {"activate_inventory", activateInventoryCommand, 1},
        {"toggle_mainUI", onFreshPress<cycleBar>, 1},
        {"toggle_equipmentUI", onFreshPress<toggleEquipment>, 1},
        {"examine", examineCommand, 1},
        {"open_world_map", openWorldMap, 1},
        {"open_key_definitions", openKeyDefinitions, 1},
        {"invert_mouse", onFreshPress<invertMouse>, 4},
        {"exit_to_new_camera", exitToNewCamera, 4},
        {"exit_to_old_camera", exitToOldCamera, 4},
        {"mouseSensitivity_increase", scaleSensitivity<5, 4>, 4},
        {"mouseSensitivity_decrease", scaleSensitivity<4, 5>, 4},
        {"pitchlocked", onFreshPress<togglePitchLock>, 4},
        {"flush_music", flushMusic, 4},
        {"flush_spells", flushSpells, 4},
        {"next_mono_screen", monoScreenCommand, 8},
        {"previous_mono_screen", monoScreenCommand, 8},
        {"avatar_pathfind", avatarPathfind, 8},
        {"pass_one_hour", passTime, 8},
        {"unpass_one_hour", passTime, 8},
        {"pass_one_minute", passTime, 8},
        {"unpass_one_minute", passTime, 8},
        {"sunrise_sunset", sunriseSunset, 8},
        {"toggle_sun", toggleSun, 8},
        {"toggle_wind", toggleWind, 8},
        {"toggle_storms", toggleStorms, 8},
        {"toggle_avatar_fly", toggleFly, 8},
        {"toggle_avatar_invulnerable", toggleInvulnerable, 8},
    };
    for (const auto& command : commands)
        keymap->registerCommand(command.name, command.handler, command.category, "undefined");
    registerScreenshotCommand(keymap);
}

void registerBeltCommands(KeymapManager* keymap)
{
    if (!keymap)
        return;
    for (int n = 1; n <= 12; ++n) {
        // Both buffers last for one pass of the loop, so nothing may keep their addresses. The
        // longest texts, "shortcut_beltF12" and "F12", fit with room to spare.
        char name[32];
        char key[8];
        std::snprintf(name, sizeof name, "shortcut_beltF%d", n);
        std::snprintf(key, sizeof key, "F%d", n);
        keymap->registerCommand(name, beltCommand, 1, key);
    }
}

void registerScreenshotCommand(KeymapManager* keymap)
{
    const KeyCommand* command = keymap ? keymap->findCommand("take_screenshot") : nullptr;
    // Registers only when the command is absent or has no handler, so an existing handler is kept
    // and calling this again is harmless. A null keymap does nothing.
    if (keymap && (!command || !command->handler))
        keymap->registerCommand("take_screenshot", takeScreenshot, 4, "undefined");
}
