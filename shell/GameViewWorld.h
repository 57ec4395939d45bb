#pragma once
// What the game view asks of the world around it: the view and its camera, the avatar's control,
// combat and the pick under the pointer. The game's answers come from this class, built on the
// objects that exist; tests give their own by overriding. Questions whose owners do not exist yet
// answer as the game stands without them (no lock, no scripted camera, no combat).

#include <cstdint>

#include "scene/ViewState.h"
#include "world/ItemDragHost.h"

struct GumpEvent;
class CameraController;
class Gump;
class Item;
class ItemDrag;
class ScreenOverlay;
class ViewState;

class GameViewWorld : public ItemDragHost {
public:
    ~GameViewWorld() override = default;

    // The view state of the game object, or the world's own when there is none.
    virtual ViewState& viewState();

    // A controlled object with a movement controller exists (the view while no avatar body does).
    virtual bool hasControlledObject();
    // The avatar is held by a script (its NPC flag bit 28).
    virtual bool avatarScriptHeld();
    // The avatar's NPC flag bit 5 (busy: no pick-ups, no belt).
    virtual bool avatarBusy();
    // The avatar's combatant exists (its body is bound in the fast area).
    virtual bool avatarHasCombatant();
    // The avatar's own movement controller is player controlled (false without its combatant).
    virtual bool avatarPlayerControlled();
    // The camera controller holds a saved view record (a scripted camera holds the view).
    virtual bool savedCameraView();
    // The avatar control's lock field.
    bool controlLocked() override;
    // True while the avatar is at a helm or oars, the lying and sitting places of the bed and
    // chair families: it then starts leaving them (standing up).
    virtual bool stopSteering();
    // The avatar control drives a moving support.
    virtual bool drivesSupport();

    // The view's angles (radians) and camera mode (1 first person, 2 orbit).
    virtual float viewYaw();
    virtual float viewPitch();
    virtual void setViewYaw(float yaw);
    virtual void setViewPitch(float pitch);
    virtual int cameraMode();
    // The camera controller's reference angles.
    virtual float controllerYaw();
    virtual float controllerPitch();
    // The avatar control's look angles; without an avatar control the view turns.
    virtual void setAvatarYaw(float yaw);
    virtual void setAvatarPitch(float pitch);
    // The controlled object's movement controller steers toward the angles.
    virtual void steerMovement(float yaw, float pitch);
    virtual void setCursorFlag(bool on);
    virtual bool cursorFlag();
    // Clears the avatar control's mouse-forward movement.
    virtual void clearMouseForward();
    // The right button pressed (on) or released: the avatar control's mouse movement.
    virtual void setMouseMovement(const GumpEvent& event, bool on);
    // A left press or release in mouse-look mode that the avatar control takes.
    virtual bool mouseLookPress(const GumpEvent& event);
    virtual bool mouseLookRelease(const GumpEvent& event);
    virtual void cancelPathfinder();
    // The moving support carrying the avatar lets it off.
    virtual void leaveSupportAsDriver();
    // The choice of a target ends without one: a scripted controller hears of the cancel and the
    // selection (the followed item) is dropped.
    virtual void cancelTargetChoice();
    // The avatar control takes its yaw and pitch from the camera's saved view record, if any
    // (directly: a vessel the avatar steers is not turned by it).
    virtual void restoreSavedView();

    virtual bool inCombat();
    virtual bool combatTargetInFastArea();
    virtual bool storyFlag(int n);

    // The game's camera controller, null when there is none.
    virtual CameraController* camera();
    // While a scripted control holds the camera: its target mode and flags, and it hears of a chosen
    // target; 0 and nothing otherwise.
    virtual int cameraTargetMode();
    virtual std::uint32_t cameraTargetFlags();
    virtual bool hasScriptedController();
    virtual void endScriptedControl();
    virtual void targetChosen(Item* item);
    // The camera controller follows the item as its target.
    virtual void followItem(Item* item);
    Item* followedItem() const { return followed_.get(); }
    // A point-sized sweep from one point to another: true when it hit something, with the stop.
    virtual bool traceRay(const Vector3& from, const Vector3& to, Vector3& stop);
    // Runs the game object's trigger item's script 0 (drag started) or 1 (drag ended): the current
    // map's marker of tag 59999, when it has one.
    virtual void fireDragTrigger(int script);

    // The item the pick found under the pointer (null while picks are suppressed).
    virtual Item* pickedItem();
    Item* elementItemUnderPointer() override;
    // The avatar uses the item.
    virtual void useItem(Item* item);

    // The game's own pointer and the system cursor (gump coordinates).
    virtual void setPointerVisible(bool visible);
    virtual void pointerMoved(int x, int y);
    virtual void moveSystemCursor(int x, int y);
    // The last frame's milliseconds.
    virtual std::uint32_t frameMs();
    // One of the world view's screen overlays, or null without a view.
    virtual ScreenOverlay* screenOverlay(int index);
    // The Wizard Eye spell is active on the avatar; ends it.
    virtual bool wizardEyeActive();
    virtual void endWizardEye();
    // A name of a type for tooltips, empty when it has none.
    virtual bool typeName(int type, char* buffer, int size);

    // The key commands' services: the backpack, the bar, the toolbelt, spells, weather, movement.
    virtual void toggleBackpack();
    virtual void cycleBarMode();
    virtual void toggleBarEquipment();
    virtual void useToolbeltSlot(int slot);
    // The scripted controller's target flags word becomes 1, it hears that it is cancelled and the
    // camera drops it; the followed item is released.
    virtual void dropScriptedController();
    virtual void flushAvatarSpells();
    virtual void strengthenWind(int amount);
    // Pulls the storm over the camera's target, or lets it die away.
    virtual void toggleStorms();
    virtual void toggleAvatarFlying();
    // A travel process moves the avatar (its record's mover count is not 0).
    virtual bool avatarWalksPath();
    // A found-path run of the avatar toward the target, replacing its walk under way.
    virtual void startAvatarPathfind(const Vector3& target);

    // What the avatar's model shows under the pointer: the equipped item whose model the latest
    // pick hit on the avatar (by the hit node's attachment instance), or the body node (a registry
    // number) a worn armour piece may cover: the name id of the node the latest pick hit when it
    // hit the avatar, else -1.
    virtual Item* equippedItemUnderPointer();
    virtual int bodyNodeUnderPointer();
    // The avatar stops moving (the backpack opens).
    virtual void stopAvatar();

    // ItemDragHost: the game's answers. The bar, the backpack and the toolbelt are the game
    // view's; the equipment is the avatar's NPC record.
    int gumpKindUnder(const GumpEvent& event) override;
    void showDraggedIcon(Item* item, const GumpEvent& event) override;
    void closeGumpsOf(Item* item) override;
    void refreshContainerGumps() override;
    int barElementFor(Item* item) override;
    bool barElementAvailable(int element) override;
    void setBarElementAvailable(int element) override;
    void flashBarElement(int element) override;
    void playPickupSound(Item* item, int flags) override;
    bool takeIntoBackpack(Item* item) override;
    // takeIntoBackpack answering the item kept: the one inside the avatar (after a merge, the pile it joined),
    // a supply's overflow left on the ground, or null for a bar part that became its element.
    bool keepInBackpack(Item* item, Item*& kept);
    bool toolbeltTake(Item* item) override;
    Item* quiver() override;
    void equipQuiver(Item* pile) override;
    bool isArmour(const Item* item) override;
    bool isWeapon(const Item* item) override;
    void wearArmour(ItemHandle& piece, std::vector<ItemHandle>& replaced) override;
    bool equipWeapon(ItemHandle& weapon, std::array<ItemHandle, 3>& displaced, bool& deferred) override;
    // Only through the avatar's combatant, while it is not drawing a weapon and has no change
    // waiting for its put-away to end.
    bool canChangeWeapon() override;
    // The avatar combatant's pending action (nothing while it has none); a deferred change of a
    // weapon dropped on the avatar stows what it displaces through entry 35 once done.
    void setPendingAction(int callback, int value) override;
    void deferStowing(int element, std::array<ItemHandle, 3>& displaced) override;
    void spellIconDropped(Item* item) override;
    Item* takeOffAvatar(const GumpEvent& event, ItemDrag& drag) override;
    bool putBackOnAvatar(Item* item, const ItemDrag& drag) override;
    bool returnToGump(Gump* gump, Item* item, int slotX, int slotY) override;
    Item* avatarItem() override;
    void releaseItemMotion(Item* item) override;
    void stopItemMotion(Item* item) override;
    // A dropped item touches what it rests on, so that the support hears of it.
    void registerOnSupport(Item* item) override;
    void sendUsecodeEvent(Item* item, int event, Item* other) override;
    void stopItemEffects(Item* item) override;
    // The camera: its eye, and the hold point in front of what lies under the pointer.
    Vector3 eyePosition() override;
    Vector3 holdPoint() override;
    // The camera controller's refresh, hold radius and block count (without one the radius is kept
    // here and no block counts).
    void refreshCamera() override;
    float holdRadius() override;
    void setHoldRadius(float radius) override;
    int cameraBlockCount() override;
    // The avatar's collision object in the collision world and its movement controller's cylinder.
    bool avatarHasBody() override;
    void avatarCylinder(float& radius, float& height) override;
    float sweepAvatar(const Vector3& from, const Vector3& to, Item* passedBy, Item*& firstContact) override;
    // A moving support carrying the item drops it as a rider.
    void leaveSupport(Item* item) override;
    void modelBounds(Item* item, float& radius, Vector3& centre, Vector3& halfSize) override;
    // The platform's tick count, the game's clock.
    std::uint32_t tickCount() override;

private:
    ViewState ownViewState_;
    // The hold radius while there is no camera controller.
    float holdRadius_ = 0.0f;
    ItemHandle followed_;
};

// The game's answers, used by the game view the game object makes.
GameViewWorld& gameViewWorld();
// The heads-up bar's and the books' hosts of the running game (HudHost, BookHost).
void installInterfaceHosts();
// The game view's hooks of the interface gumps: the "pause" key's journal, icons dropped over the
// world and the owner of the backpack and the toolbelt; the interface hosts.
void installInventoryHooks();
