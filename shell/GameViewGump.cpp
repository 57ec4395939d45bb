/*
 * Keeps the game view's interface state and decides whether an event goes to a child gump, the key
 * map or the world. handleEvent offers each event to the gump tree first and still passes motion
 * to onMouse when a child took it, while onKey checks a row of conditions before the key map sees
 * a key. Mode changes and the keyboard pointer keys feed made-up events into that same onMouse.
 * They share pointerState with the mouse code, where cursorSynced tells whether an event's
 * position or the stored one counts. The free functions at the end reach the view through a
 * pointer that the constructor sets.
 */
#include "shell/GameViewGump.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "core/CrashBox.h"
#include "scene/ViewState.h"
#include "shell/GameViewCommands.h"
#include "shell/GameViewWorld.h"
#include "shell/KeymapManager.h"
#include "shell/PointerState.h"
#include "shell/debug/FrameMetrics.h"
#include "ui/ContainerGump.h"
#include "ui/ItemGump.h"
#include "ui/FrameMetricsGump.h"
#include "ui/InterfaceBar.h"
#include "ui/SpeedWarningGump.h"
#include "world/Item.h"

PointerState pointerState;

namespace {

// The view constructed last. The destructor clears it only when it still points at the dying view,
// so a newer view stays reachable.
GameViewGump* theGameView = nullptr;

constexpr int EscapeKey = 27;

// Container gumps carry their container kind (0 a world container, 1 the backpack) in their
// identity's tag word.
int containerKind(const Gump* gump)
{
    return gump->tag;
}

// An item gump being dragged anywhere under gump, or null.
ItemGump* findHeldIcon(Gump* gump)
{
    // Depth first: a child is tested before its own descendants, and those before its next
    // sibling. The first match ends the search.
    for (Gump* child = gump->children.first(); child; child = GumpList::after(child)) {
        if (child->kind() == ItemGump::Kind && child->dragging)
            return static_cast<ItemGump*>(child);
        if (ItemGump* icon = findHeldIcon(child))
            return icon;
    }
    return nullptr;
}

bool anyDescendantHeld(const Gump* gump)
{
    // Gumps of every kind count here, not just item gumps. The starting gump's own flag is left
    // out, so pointerHeldGumpExists tests it separately.
    for (Gump* child = gump->children.first(); child; child = GumpList::after(child))
        if (child->dragging || anyDescendantHeld(child))
            return true;
    return false;
}

} // namespace

GameViewGump::GameViewGump(GameViewWorld& world)
    : Gump(GumpId(GumpId::make(Kind, 0)), nullptr, 0xFFFFFFFFu), itemDrag(world), world_(world)
{
    // The mouse code relies on this size: its centre is 320, 240 and its edge tests sit at 0, 638
    // and 478.
    rect = Rect{0, 0, 640, 480};
    // Drawn directly: each window under it keeps a canvas of its own, placed and shown apart.
    surface.mode = 0;
    setKeys({-1});
    // This event lives as long as the view: stepKeyboardMouse moves its position on from step to
    // step in cursor mode.
    keyMouseEvent = GumpEvent(GumpEvent::Move, 320, 240, 0, nullptr, nullptr, 0);
    theGameView = this;
    installInventoryHooks();
}

GameViewGump::~GameViewGump()
{
    itemDrag.cancel();
    deleteInterfaceBar();
    // The metrics callback holds a bare pointer to the metrics gump, so it must not stay installed
    // once the view goes.
    if (metricsGump)
        frameMetrics.metricsGump = nullptr;
    if (theGameView == this)
        theGameView = nullptr;
}

GameViewGump* gameViewGump()
{
    return theGameView;
}

void GameViewGump::draw(const Rect* clip, int x, int y)
{
    drawChildren(clip, x, y);
    if (interfaceBar)
        interfaceBar->keepStacking();
}

void GameViewGump::deleteInterfaceBar()
{
    delete interfaceBar;
    interfaceBar = nullptr;
}

void GameViewGump::initInterface(KeymapManager* keymap)
{
    // This can run again without resetInterface in between, so the old bar goes before a new one
    // is made, and the old metrics gump is closed further down.
    deleteInterfaceBar();
    interfaceBar = new InterfaceBar;
    interfaceBar->buildElements(this);
    interfaceBar->setMode(barMode);
    registerBeltCommands(keymap);
    tooltipGump = nullptr;
    tooltipShown = 0;
    examining = 0;
    if (metricsGump)
        metricsGump->close();
    metricsGump = nullptr;
    // Cleared even when no new metrics gump follows, because the old callback would still point at
    // the closed one.
    frameMetrics.metricsGump = nullptr;
    if (displayMetrics) {
        auto* metrics = new FrameMetricsGump(this);
        metricsGump = metrics;
        frameMetrics.metricsGump = [metrics](const FrameMetricsReport& r) {
            metrics->setValues(static_cast<std::int32_t>(r.frames), r.farClip, r.middleClip,
                               static_cast<std::int32_t>(r.polygonsPerFrame), static_cast<std::int32_t>(r.textureKbPerFrame));
        };
    }
}

void GameViewGump::updateSpeedWarnings(bool enabled, const bool (&conditions)[3])
{
    if (!enabled)
        return;
    for (int i = 0; i < 3; ++i) {
        // An icon is made once and then kept. With conditions false, true, false the first call
        // makes only icon 1; if all are false on the next call, icon 1 is hidden but stays ready
        // for reuse.
        if (!speedWarnings[i] && conditions[i]) {
            speedWarnings[i] = new SpeedWarningGump(this, i);
            logMessage("hud: speed warning %d made\n", i);
        }
        if (Gump* icon = speedWarnings[i]) {
            if (conditions[i]) {
                icon->show();
                icon->redraw();
            } else {
                icon->hide();
            }
        }
    }
}

void GameViewGump::resetInterface()
{
    // Besides closing gumps, this lets go of the tooltip's item and the pressed item, so neither
    // handle is carried over into the loaded game.
    dropTooltip();
    if (metricsGump) {
        // The callback goes first, so that it cannot report into a gump that is already closed.
        frameMetrics.metricsGump = nullptr;
        metricsGump->close();
        metricsGump = nullptr;
    }
    deleteInterfaceBar();
    itemDrag.cancel();
    pressedItem.release();
}

void GameViewGump::prepareForCutscene()
{
    // Flashing and sounds are off while held things go back, so the bar does not react to their
    // return. Both are switched on at the end whatever they were before.
    if (interfaceBar) {
        interfaceBar->setFlashEnabled(false);
        interfaceBar->setSoundsEnabled(false);
    }
    if (ItemGump* icon = findHeldIcon(this))
        icon->cancelDrag();
    // Asked only after the icon's drag was cancelled, since an item may be held without any icon.
    // The cancel below then runs in either case.
    if (isDragging())
        itemDrag.returnItem();
    itemDrag.cancel();
    pressedItem.release();
    pressedOnItem = 0;
    dragFromLook = 0;
    if (interfaceBar) {
        interfaceBar->setFlashEnabled(true);
        interfaceBar->setSoundsEnabled(true);
    }
}

int GameViewGump::setInputEnabled(int enabled)
{
    const int previous = examining;
    // Any nonzero value is stored as 1. onIdle and onMove update the tooltip only while this flag
    // is set.
    examining = static_cast<std::uint8_t>(enabled != 0);
    if (!enabled)
        dropTooltip();
    return previous;
}

void GameViewGump::dropTooltip()
{
    // Both timers go back to zero along with the gump, so the next tooltip has to wait out its
    // full delay. The examining flag is left alone.
    tooltipItem.release();
    if (tooltipGump) {
        tooltipGump->close();
        tooltipGump = nullptr;
    }
    hoverMs = 0;
    shownMs = 0;
    tooltipShown = 0;
}

void GameViewGump::refreshContainerGumps()
{
    // A refresh can stow overflowing contents, which asks for another refresh: one pass at a time.
    static bool refreshing = false;
    if (refreshing)
        return;
    refreshing = true;
    std::vector<Gump*> windows;
    // The windows are collected first, because refreshing or closing one can change the child list
    // during the walk.
    for (Gump* child = children.first(); child; child = GumpList::after(child))
        if (child->kind() == ContainerGumpKind)
            windows.push_back(child);
    for (Gump* window : windows) {
        // An earlier refresh in this pass may have closed this window. Its address is looked up
        // among the current children before anything is read through it.
        bool open = false;
        for (Gump* child = children.first(); child && !open; child = GumpList::after(child))
            open = child == window;
        if (!open)
            continue;
        // The backpack window closes instead of refreshing when element 6 of the bar is not
        // available.
        if (containerKind(window) == 1 && !world_.barElementAvailable(6))
            window->close();
        else
            static_cast<ContainerGump*>(window)->refresh();
    }
    refreshing = false;
}

void GameViewGump::closeContainerGumps()
{
    // Collected before closing, so that the child list is not changed while it is being walked.
    // Kinds from 2 up stay open.
    std::vector<Gump*> closing;
    for (Gump* child = children.first(); child; child = GumpList::after(child))
        if (child->kind() == ContainerGumpKind && (containerKind(child) == 0 || containerKind(child) == 1))
            closing.push_back(child);
    for (Gump* gump : closing)
        gump->close();
    updatePointerMode();
}

bool GameViewGump::hasOpenContainerGump() const
{
    // Only the kinds that closeContainerGumps closes count, so a container window of a higher kind
    // does not keep the pointer in cursor mode.
    for (Gump* child = children.first(); child; child = GumpList::after(child))
        if (child->kind() == ContainerGumpKind && containerKind(child) < 2)
            return true;
    return false;
}

bool GameViewGump::pointerHeldGumpExists() const
{
    return dragging || anyDescendantHeld(this);
}

bool GameViewGump::isItemInHand(const Item* item) const
{
    return item && itemDrag.getDraggedItem() && itemDrag.heldItem.get() == item;
}

void GameViewGump::sendSyntheticIdle(int x, int y, std::uint32_t modifiers)
{
    // Unsynced, onMove in cursor mode replaces the event's position with the stored cursor
    // position and moves the system cursor there. In mouse-look it skips the step that would
    // return the pointer to its last look position.
    pointerState.cursorSynced = 0;
    GumpEvent idle(GumpEvent::Idle, x, y, 0, this, this, 0);
    idle.modifiers = modifiers;
    onMouse(&idle);
}

void GameViewGump::updatePointerMode()
{
    // While a gump, a script or a drag has the pointer, the mode stays as it is, since a switch
    // would pull the pointer away in the middle of the action.
    if (Gump::grabbingGump() || world_.avatarScriptHeld() || pointerHeldGumpExists() || isDragging())
        return;
    if (hasOpenContainerGump())
        enterCursorMode();
    else
        enterMouseLook();
}

void GameViewGump::enterCursorMode()
{
    // dragFromLook is deliberately left alone: startDragOnMotion sets it just before switching
    // here, and the release needs it to switch back.
    pressedOnItem = 0;
    world_.viewState().setMode(1);
    world_.setPointerVisible(true);
    world_.setCursorFlag(true);
    if (world_.hasControlledObject())
        sendSyntheticIdle(pointerState.cursorX, pointerState.cursorY, GumpEvent::Press);
    // The -1 makes stepKeyboardMouse start from the screen centre on its next step in cursor mode.
    keyMouseEvent.x = -1;
    keyMouseEvent.y = -1;
}

void GameViewGump::enterMouseLook()
{
    dragFromLook = 0;
    pressedOnItem = 0;
    world_.viewState().setMode(0);
    world_.setPointerVisible(false);
    // For a busy avatar the flag keeps its value. While it is set, onMove does not steer movement.
    if (!world_.avatarBusy())
        world_.setCursorFlag(false);
    if (world_.hasControlledObject())
        sendSyntheticIdle(pointerState.cursorX, pointerState.cursorY, GumpEvent::Press);
    keyMouseEvent.x = -1;
    keyMouseEvent.y = -1;
}

void GameViewGump::togglePointerMode()
{
    if (world_.viewState().getMode() == 1)
        enterMouseLook();
    else
        enterCursorMode();
}

void GameViewGump::leaveCursorMode()
{
    // Does nothing in mouse-look, so unlike togglePointerMode it can be called repeatedly.
    if (world_.viewState().getMode() == 1)
        enterMouseLook();
}

int GameViewGump::handleEvent(GumpEvent* event, int routed)
{
    // Copied because handlers rewrite the event they are given; the view needs the original type
    // and position afterwards.
    const GumpEvent before = *event;
    const bool mouse = (event->type & GumpEvent::MouseTypes) != 0;
    const int route = mouse && world_.viewState().getMode() == 0 ? 0 : routed;
    int taken = Gump::handleEvent(event, route);
    // A child took the event, but the view still has to follow motion, and it must see the left
    // release that ends a drag begun in mouse-look, or dragFromLook would stay set.
    if (handledByChild) {
        const bool move = before.type == GumpEvent::Move;
        const bool dragRelease = before.type == GumpEvent::LeftUp && dragFromLook;
        if (move || dragRelease) {
            GumpEvent own = before;
            taken |= onMouse(&own);
        }
    }
    return taken;
}

int GameViewGump::onIdle(GumpEvent* event)
{
    if (examining)
        updateTooltip(event);
    const int mode = world_.cameraMode();
    // Motion events stop when the pointer rests. With the right button held, idle events are
    // therefore treated as motion, so edge turning and steering go on.
    if ((event->modifiers & GumpEvent::RightHeld) && (mode == 1 || mode == 2))
        return onMouse(event);
    return 0;
}

bool GameViewGump::isMovementKey(const GumpEvent* event) const
{
    if (!keymapManager)
        return false;
    // The test goes by the command bound to the key, so it follows a changed key map.
    const KeyCommand* command = keymapManager->findCommandByCode(KeymapManager::keyCodeFromEvent(*event));
    if (!command)
        return false;
    static constexpr const char* movement[] = {"sidestep_left", "sidestep_right", "forward", "backward",
                                               "mouse_left", "mouse_right", "mouse_up", "mouse_down",
                                               "mouse_button1", "mouse_button2"};
    return std::any_of(std::begin(movement), std::end(movement),
                       [&](const char* name) { return command->name == name; });
}

bool GameViewGump::takesPlayerKeys() const
{
    return world_.hasControlledObject() && !world_.avatarScriptHeld() && !world_.savedCameraView() && !isDragging() &&
           !pointerHeldGumpExists();
}

int GameViewGump::onKey(GumpEvent* event)
{
    // An answer of 0 leaves the key untaken. Apart from stopSteering, takesPlayerKeys tests the
    // same conditions as this and the next check.
    if (!world_.hasControlledObject() || world_.avatarScriptHeld() || world_.savedCameraView() ||
        world_.stopSteering())
        return 0;
    if (isDragging() || pointerHeldGumpExists())
        return 0;
    // Only the low byte is compared, so flag bits above it do not matter: 0x11B still counts as
    // Escape, 27.
    const bool escape = (event->key & 0xFF) == EscapeKey;
    if (world_.wizardEyeActive() && !escape && !isMovementKey(event))
        return 0;
    if (world_.drivesSupport()) {
        // Escape only leaves the driven support here; it never reaches the wizard eye, the
        // containers or the key map below.
        if (escape) {
            world_.leaveSupportAsDriver();
            return 1;
        }
        if (!isMovementKey(event)) {
            static constexpr const char* allowed[] = {"activate_hand", "open_world_map", "exit_game",
                                                      "exit_to_new_camera", "momentary_first_person",
                                                      "momentary_camera_mode", "camera_mode", "exit_to_old_camera"};
            const KeyCommand* command =
                keymapManager ? keymapManager->findCommandByCode(KeymapManager::keyCodeFromEvent(*event)) : nullptr;
            // Without a key map, or for an unbound key, there is no command and the key is
            // refused.
            if (!command || std::none_of(std::begin(allowed), std::end(allowed),
                                         [&](const char* name) { return command->name == name; }))
                return 0;
        }
    }
    // Escape cancels a target choice if one is open and closes the container windows otherwise. It
    // still goes on to the key map afterwards.
    if (escape) {
        world_.endWizardEye();
        if (world_.cameraTargetMode() == 1) {
            world_.cancelTargetChoice();
            world_.endScriptedControl();
        } else {
            closeContainerGumps();
        }
    }
    if (keymapManager)
        keymapManager->dispatchKeyEvent(*event);
    return 1;
}

void GameViewGump::stepKeyboardMouse()
{
    // A key pressed since the last step counts as held for this one, even when already released.
    const bool left = keyLeft || (keyTaps & TapLeft);
    const bool right = keyRight || (keyTaps & TapRight);
    const bool up = keyUp || (keyTaps & TapUp);
    const bool down = keyDown || (keyTaps & TapDown);
    // Taps are used up by this step, so a key already released moves the pointer just once.
    keyTaps = 0;
    if (!left && !right && !up && !down) {
        keyMouseMs = 0;
        return;
    }
    keyMouseMs += static_cast<std::int32_t>(world_.frameMs());
    int step = 0;
    // Mouse-look measures each step from the centre: with a distance of 30, the left key gives x
    // 290. Holding the key does not make the step longer.
    if (world_.viewState().getMode() == 0) {
        keyMouseEvent.x = 320;
        keyMouseEvent.y = 240;
        step = keyboardMouseDistance;
    } else {
        if (keyMouseEvent.x == -1)
            keyMouseEvent.x = 320;
        if (keyMouseEvent.y == -1)
            keyMouseEvent.y = 240;
        // In cursor mode the step grows with the time held: 1 below 200 ms, 2 at 250 ms, and 10
        // from 1000 ms on.
        step = std::clamp(keyMouseMs / 100, 1, 10);
    }
    if (left)
        keyMouseEvent.x -= step;
    if (right)
        keyMouseEvent.x += step;
    if (up)
        keyMouseEvent.y -= step;
    if (down)
        keyMouseEvent.y += step;
    keyMouseEvent.type = GumpEvent::Move;
    // onMouse gets a copy, since the handlers rewrite the coordinates.
    GumpEvent event = keyMouseEvent;
    onMouse(&event);
}

void setCursorMode(int value)
{
    // Set even when no view exists, and not cleared by a zero value. Unlike enterCursorMode, this
    // function sends no idle event and leaves the press state alone.
    if (value)
        ViewState::pointerModeFlag = true;
    if (GameViewGump* view = gameViewGump()) {
        view->world().viewState().setMode(value != 0 ? 1 : 0);
        view->world().setPointerVisible(value != 0);
    }
}

bool isCursorMode()
{
    GameViewGump* view = gameViewGump();
    return view && view->world().viewState().getMode() == 1;
}

void resyncPointer()
{
    GameViewGump* view = gameViewGump();
    if (!view)
        return;
    // Look motion is measured from this origin, so placing it at the cursor keeps the view from
    // jumping.
    view->lookX = pointerState.cursorX;
    view->lookY = pointerState.cursorY;
    pointerState.cursorSynced = 0;
    GumpEvent idle(GumpEvent::Idle, pointerState.cursorX, pointerState.cursorY, 0, view, view, 0);
    view->onMouse(&idle);
    view->world().restoreSavedView();
    // Set after the idle event, because onMove uses the flag up. The next real event then becomes
    // the new look origin without turning the view.
    pointerState.resyncPending = 1;
}

bool isItemInHand(const Item* item)
{
    GameViewGump* view = gameViewGump();
    return view && view->isItemInHand(item);
}
