#pragma once
// The root, full-screen gump of the running game: every input event no other gump takes ends here
// and becomes a world action. The pointer is either in mouse-look (no cursor; motion turns the
// view) or in cursor mode (a free hand; clicks act on what lies under it and the view turns only at
// the screen edges). Clicks use items, a press and motion drag them, the examine key shows names,
// and keys go on to the key map.

#include <cstdint>

#include "Gumps/Gump.h"
#include "world/ItemDrag.h"
#include "world/ItemHandle.h"

class GameViewWorld;
class InterfaceBar;
class KeymapManager;

class GameViewGump : public Gump {
public:
    static constexpr std::uint32_t Kind = 0;
    static constexpr std::uint32_t ContainerGumpKind = 14;
    static constexpr std::uint32_t ItemIconKind = 13;
    static constexpr std::uint32_t TooltipKind = 15;

    explicit GameViewGump(GameViewWorld& world);
    ~GameViewGump() override;

    int onIdle(GumpEvent* event) override;
    int onMouse(GumpEvent* event) override;
    int onMouseLeave(GumpEvent*) override { return 0; }
    int onKey(GumpEvent* event) override;
    void draw(const Rect* clip, int x, int y) override;
    int handleEvent(GumpEvent* event, int routed) override;

    // On game start and after loading: the belt commands and the tooltip state.
    void initInterface(KeymapManager* keymap);
    // Before a saved game is read.
    void resetInterface();
    // A scripted camera starts: whatever is held goes back.
    void prepareForCutscene();
    // Answers the previous flag; a zero flag drops the tooltip.
    int setInputEnabled(int enabled);
    void refreshContainerGumps();
    // The three speed-warning icons by their conditions: created the first time one holds while
    // enabled, then shown and redrawn while it holds and hidden otherwise.
    void updateSpeedWarnings(bool enabled, const bool (&conditions)[3]);
    void closeContainerGumps();
    bool hasOpenContainerGump() const;

    void updatePointerMode();
    void enterCursorMode();
    void enterMouseLook();
    void togglePointerMode();
    void leaveCursorMode();

    void pickTarget(GumpEvent* event);
    // Once per game tick: moves the pointer while a keyboard pointer key is held, or once for a
    // key pressed since the last tick and already released.
    void stepKeyboardMouse();
    void updateTooltip(GumpEvent* event);
    bool isMovementKey(const GumpEvent* event) const;
    // The player's keys reach the game now, the journal's among them: an object is controlled, no
    // talk or script holds the avatar, no scripted camera holds the view, nothing is dragged and no
    // gump holds the pointer.
    bool takesPlayerKeys() const;

    bool isItemInHand(const Item* item) const;
    bool isDragging() const { return itemDrag.getDraggedItem() != nullptr; }
    // The state that handled events change; read by tests and the key commands.
    GameViewWorld& world() { return world_; }

    ItemDrag itemDrag;
    InterfaceBar* interfaceBar = nullptr;
    std::int32_t lookX = 320;
    std::int32_t lookY = 240;
    ItemHandle pressedItem;
    Gump* metricsGump = nullptr;
    Gump* speedWarnings[3] = {};
    std::uint8_t useBlocked = 0;
    std::int32_t pitchLocked = 0;
    ItemHandle tooltipItem;
    Gump* tooltipOwner = nullptr;
    std::uint32_t hoverMs = 0;
    std::uint32_t shownMs = 0;
    Gump* tooltipGump = nullptr;
    std::uint8_t tooltipShown = 0;
    std::uint8_t examining = 0;
    std::uint8_t pressedOnItem = 0;
    std::uint8_t dragFromLook = 0;
    std::int32_t pressX = -1;
    std::int32_t pressY = -1;
    std::uint8_t keyLeft = 0;
    std::uint8_t keyRight = 0;
    std::uint8_t keyUp = 0;
    std::uint8_t keyDown = 0;
    // The keyboard pointer keys pressed since the last step, by these bits.
    static constexpr std::uint8_t TapLeft = 1, TapRight = 2, TapUp = 4, TapDown = 8;
    std::uint8_t keyTaps = 0;
    std::uint8_t keyButton1 = 0;
    std::uint8_t keyButton2 = 0;
    GumpEvent keyMouseEvent;
    std::int32_t keyMouseMs = 0;
    // The settings TooltipDelayTime and TooltipDisplayTime (unsigned; -1 never expires).
    std::uint32_t tooltipDelay = 0;
    std::uint32_t tooltipDisplay = 0xFFFFFFFFu;
    // The setting KeyboardMouseDistance.
    std::int32_t keyboardMouseDistance = 30;
    // The setting Show GUI: the bar's first mode.
    std::int32_t barMode = 0;
    // The setting DisplayMetrics: the on-screen metrics line is shown.
    std::int32_t displayMetrics = 0;

private:
    int onMove(GumpEvent* event);
    int onLeftPress(GumpEvent* event);
    int onLeftRelease(GumpEvent* event);
    int onRightButton(GumpEvent* event);
    void turnAtEdges(GumpEvent* event);
    // Mouse-look turning; true when the answer is 1 at once.
    bool lookWithMouse(GumpEvent* event);
    void startDragOnMotion(GumpEvent* event);
    void dropTooltip();
    bool pointerHeldGumpExists() const;
    void sendSyntheticIdle(int x, int y, std::uint32_t modifiers);
    void deleteInterfaceBar();

    GameViewWorld& world_;
};

// The game view while one exists.
GameViewGump* gameViewGump();

// Conversations and cutscenes: the pointer mode, and putting the pointer back afterwards.
void setCursorMode(int value);
bool isCursorMode();
void resyncPointer();
bool isItemInHand(const Item* item);
