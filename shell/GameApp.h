#pragma once
// The one game application object: the full-screen game window and the owner of the world view,
// the camera controller, the screen picker, the view state and the mouse pointer, of the game tick,
// and of the notion of the current map.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/Vector3.h"
#include "core/window/KRVWindow.h"
#include "scene/ViewGround.h"
#include "world/ItemHandle.h"

class CameraController;
class GameCameraWorld;
class GameWater;
class Canvas;
class GameMap;
class Item;
class MousePointer;
class Quaternion;
class ScreenPicker;
class ViewState;
class WorldView;

class GameApp : public KRVWindow, private ViewGround {
public:
    GameApp();
    ~GameApp() override;

    // Sets the game up on its window; false when the start map cannot be had.
    bool init(int startMap, const Vector3* startPosition, float yaw);
    // Starts the world after init, and again while a saved game's processes are read.
    void startWorld();
    // The per-tick work; elapsed is in real milliseconds (0 while the world is frozen).
    void tick(std::uint32_t elapsed);
    // Draws one frame (drawFrame) and shows it.
    void render();
    // Draws the world into the back buffer as it stands, over the screen cleared, without showing
    // it; the interface comes with the world's surfaces.
    void drawFrame();
    // Moves the game to the target map: to the position given, else to the destination item (an
    // item of the target map), which is triggered on arrival. With useLink the avatar keeps its
    // yaw and its offset from the old map's marker whose tag is one less than the destination's.
    // destinationItem, position and orientation may be null.
    void changeMap(int targetMap, Item* destinationItem, bool useLink, const Vector3* position,
                   const Quaternion* orientation, bool keepProcesses);

    int handleMessage(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void onDestroy() override;

    // Clock units still to add to the world clock (540,000 an hour).
    void setClockShift(float units) { clockShift = units; }
    // Confines the system cursor to the world view's viewport in the window (640 x 480 without a
    // view), in screen coordinates.
    void clipPointer();
    // The spells the avatar starts a new game with: 1 to 4 and 38, circle 0.
    static void teachStartingSpells();
    // The avatar's item (NPC 0's), null while it has none.
    Item* getAvatar() const;
    void bindAvatarControl();
    // The player's control goes back to the avatar's item, and the camera follows the avatar's
    // body again instead of a stand-in's.
    void restoreAvatarControl();
    // The item whose body the camera follows: the stand-in while one is steered, else the avatar.
    Item* cameraSubject() const;
    void registerCommands();
    // mapMarker = the current map's marker (type 1134) of tag mapMarkerTag, or none.
    void findMapMarker();
    static constexpr int mapMarkerTag = 59999;

    // Formats the text, gives the screen back to the desktop and shows a message box under the
    // caption, or "Tavorin:Orvalis Error!" without one. Answers the box's result.
    static int errorBox(win::UINT flags, const char* caption, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // The avatar's state across a map change, in avatar.bin of the RUNTIME folder.
    void saveAvatarCarryOver();
    void restoreAvatarCarryOver();

    // The game object's layer of the game tick's record: one 32-bit version, 0.
    static bool save(std::FILE* file);
    static bool load(std::FILE* file);

    Canvas* canvas = nullptr;
    WorldView* worldView = nullptr;
    CameraController* camera = nullptr;
    ScreenPicker* screenPicker = nullptr;
    ViewState* viewState = nullptr;
    GameMap* currentMap = nullptr;
    void* avatarBody = nullptr;
    MousePointer* pointer = nullptr;
    // The running map's water, which the world view draws water surfaces from.
    GameWater* water = nullptr;
    Vector3 startPosition;
    float clockShift = 0.0f;
    int inMapChange = 0;
    ItemHandle mapMarker;
    // Set by a test script's fixed view: the camera stays where the view put it instead of
    // following the avatar.
    bool cameraDetached = false;
    // An item the player steers in the avatar's place (the wizard eye), whose body the camera
    // follows; none otherwise.
    ItemHandle cameraStandIn;

private:
    void applyMapFlags();
    // The far and middle clip distances of the current map's flags, given to the world view.
    void applyClippingDistances();
    // Gives the fast area the camera controller and the items whose cells it keeps (the avatar's,
    // the object the player controls instead and the staged conversation's participants), or takes
    // them back.
    void connectFastArea(bool connect);
    std::vector<const Item*> keptItems() const;
    // Where the avatar stands (world units) and which way it faces (radians).
    void avatarPlace(Vector3& position, float& yaw) const;
    // The world view's ground: the current map's heights and, when it wraps, its extent.
    bool groundHeight(int x, int y, float& height) const override;
    bool wrapExtent(float& width, float& height) const override;

    // What the camera controller reads of the game; owned.
    GameCameraWorld* cameraWorld_ = nullptr;
    bool cursorRemembered_ = false;
    win::POINT rememberedCursor_;
};

// The one game object; set by init, cleared by onDestroy.
extern GameApp* gameApp;

// 1 while the avatar's state is written to or read from avatar.bin.
extern int carryOverActive;

// While set, GameApp::tick lists the processes whose profile time passed 10,000.
extern bool processProfileEnabled;

// The game screen's size from the settings GameScreenWidth and GameScreenHeight: at least 640 x 480
// and no larger than the display (a value replaced is logged).
void gameScreenSize(int& width, int& height);

// The clipping distances of a map's flag word: a dungeon (bit 0 set, bit 1 clear) uses the dungeon
// distance for both.
void clippingDistancesFor(std::uint32_t mapFlags, float& far, float& middle);
