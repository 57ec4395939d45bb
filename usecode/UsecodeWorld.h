#pragma once
// What the usecode subsystem asks of the world around it: the game mode and time step, item
// positions, properties and searches, placement and motion. The game installs the implementation
// over the current map's item store; tests install their own.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Element;
class Gump;
class Item;

class UsecodeWorld {
public:
    virtual ~UsecodeWorld() = default;

    // 0 no world, 1 playing, 3 while the game object is built or a map changes.
    virtual int gameMode() const = 0;
    // The current map's number, -1 for none.
    virtual int currentMap() const = 0;
    // The frame's game-time step in milliseconds.
    virtual std::uint32_t frameStep() const = 0;
    // The frame's step that keeps counting while time is stopped.
    virtual std::uint32_t unstoppedFrameStep() const = 0;

    // The item's world position (a contained item's outermost container's).
    virtual WorldPoint position(const Item* item) const = 0;
    // The position of the item's model while it is shown, else its world position.
    virtual Vector3 modelPosition(const Item* item) const = 0;
    // The centre of the item's model bounds while it is shown, else its world position.
    virtual Vector3 boundsCentre(const Item* item) const = 0;
    virtual Quaternion orientation(const Item* item) const = 0;
    // True while the item carries flag 0x10 (shown in the fast area).
    bool isShown(const Item* item) const;
    // Whether the player can see the item's model (Item::isShown): every item while the camera is
    // under scripted control, else a model in the fast area that the world view drew in its last
    // frame (element flag 0x2000 clear). The game's own body.
    virtual bool isModelShown(Item* item) const;

    virtual std::int32_t getProperty(const Item* item, int id) const = 0;
    virtual void setProperty(Item* item, int id, std::int32_t value) = 0;

    // Items of the current map shown in the fast area whose model comes within radius of centre
    // (its bounding sphere within its radius plus radius, then its box); at most max, appended to
    // out.
    virtual void collectInSphere(const Vector3& centre, float radius, std::vector<Item*>& out, std::size_t max) = 0;
    // Items of the current map inside the square of halfSize around centre.
    virtual void collectInSquare(const Vector3& centre, float halfSize, std::vector<Item*>& out, std::size_t max) = 0;
    // Items of the current map inside the square of halfSize around centre whose type's base type is
    // baseType; at most max, appended to out. The type is tested before max counts.
    virtual void collectOfBaseType(const Vector3& centre, float halfSize, int baseType, std::vector<Item*>& out,
                                   std::size_t max) = 0;
    // Full records of the current map carrying the tag inside the square of halfSize around centre;
    // at most max, appended to out. The tag is tested before max counts.
    virtual void collectWithTag(const Vector3& centre, float halfSize, int tag, std::vector<Item*>& out,
                                std::size_t max) = 0;
    // The first item of the type (or base type) among the first 254 items carrying the tag within
    // radius of point on the map, or null.
    virtual Item* findItemOfTypeWithTag(int map, int tag, int type, const WorldPoint& point, int radius) = 0;

    // The item's weight with its contents'; 0 for an item that cannot be moved.
    virtual float totalWeight(const Item* item) const = 0;
    virtual void setVelocity(Item* item, const Vector3& linear, const Vector3& angular) = 0;
    // A linear velocity plus a random spin, for an item in the fast area.
    virtual void launch(Item* item, const Vector3& velocity) = 0;

    // Puts the item at point with the orientation; with fitTest a solid item that does not fit
    // stays and the call answers false.
    virtual bool place(Item* item, const WorldPoint& point, const Quaternion& orientation, bool fitTest) = 0;
    // Sweeps a solid item toward point at speed (units a millisecond; -1 covers the way in one
    // frame), stopping at what is in the way. slideSwitch is the fit test of the placing at point
    // once the way is free. When the slide stops short, reached (when given) receives the stop
    // point the sweep reports. False when blocked.
    virtual bool slideTo(Item* item, const WorldPoint& point, const Quaternion& orientation, float speed, bool slideSwitch,
                         WorldPoint* reached) = 0;
    // Whether the model of the appearance fits at point with the orientation.
    virtual bool canPlace(int appearance, const WorldPoint& point, const Quaternion& orientation) = 0;
    // Whether the item's own body fits at point with its orientation (Item::fitsAt).
    virtual bool fitsAt(Item* item, const WorldPoint& point) = 0;
    // The scale of the item's model while it is shown, else its stored factors (properties 73 to 75).
    virtual Vector3 scale(const Item* item) const = 0;
    // With persist, each factor x 100, rounded to the nearest whole number, goes into properties
    // 73 to 75.
    virtual void setScale(Item* item, const Vector3& scale, bool persist) = 0;
    // An NPC's movement controller takes the scale (its collision cylinder follows); nothing for an
    // item without a controller. The game's own body.
    virtual void scaleMovement(Item* npc, float scale);
    // The item's appearance (its record's, or the type's default for compact records).
    virtual int appearance(const Item* item) const = 0;
    // The item's model while it is shown in the fast area, or null.
    virtual Element* element(const Item* item) const = 0;

    // Services of the neighbouring subsystems that trigger scripts use. They do nothing (and answer
    // none) where the service is not there.
    // The first item of the type carrying the tag on the map (loaded and its NPCs bound), or null.
    virtual Item* findItemWithTag(int map, int type, int tag) = 0;
    // The avatar's item, or null.
    virtual Item* avatar() = 0;
    // Depth first in the avatar's inventory: the first item of the type (base type and tag when tag
    // is not 0), or null.
    virtual Item* findInAvatarInventory(int type, int tag) = 0;
    // Time of day in clock units (540,000 per hour).
    virtual std::uint32_t timeOfDay() const = 0;
    virtual void setTimeOfDay(std::uint32_t units) = 0;
    // While on: saving locked, the game's map-change flag set, the avatar stopped and its control
    // locked.
    virtual void setMapChanging(bool on) = 0;
    // Locks saving while on (one lock per call with on, released by one with off): for a sequence
    // that is never saved and must not be cut by a save and its load.
    virtual void holdSaving(bool on) = 0;
    // Moves the game to the map, to the destination item; sameMap adds the same-map switch.
    virtual void changeMap(int map, Item* destination, std::uint32_t flags) = 0;
    // Moves the game to the map with the avatar at the position and orientation.
    virtual void changeMapTo(int map, const Vector3& position, const Quaternion& orientation) = 0;
    // Keyed 2D sounds and the music stack.
    virtual void playSample(int sample, bool looping, int key, int volume) = 0;
    virtual void stopSample(int key) = 0;
    virtual void pushMusic(int id, int priority, int entry, int fadeMs) = 0;
    virtual void popMusic(int id, int fadeMs) = 0;
    virtual void setSoundPaused(bool paused) = 0;
    // False when the setting MoviePath is "NONE" (any case).
    virtual bool moviesEnabled() const = 0;
    // Stops the avatar through the avatar control; the game's own body.
    virtual void stopAvatar();
    // Whether the game set-up allows writing data (never in the game).
    virtual bool canWriteData() const = 0;
    // The TreeShadows setting: trees carry their shadow lights.
    virtual bool treeShadows() const = 0;
    // The current map's terrain and water-surface heights at a point, and its terrain flag word.
    virtual int terrainHeight(int x, int y) const = 0;
    virtual float waterHeight(float x, float y) const = 0;
    virtual std::uint32_t mapFlags() const = 0;
    // The terrain texture number of the current map's tile under the point; 0 without a map.
    virtual int tileTexture(int x, int y) const = 0;
    // The water surface with its wave at a point (the water height where nothing waves).
    virtual float waterSurface(float x, float y) const = 0;
    // The item's rigid body (made at rest when it has none) takes the top of the surface item's
    // collision bounds as its water surface.
    virtual void floatAtSurface(Item* item, Item* surface) = 0;
    // Where a box of the margin swept from `from` toward `to` stops against the world's bodies (the
    // sweep flags as the collision world takes them); `to` where nothing is in the way.
    virtual Vector3 sweep(const Vector3& from, const Vector3& to, float margin, std::uint32_t flags) = 0;
    // a - b, folded into half the map's size on a wrapping map.
    virtual Vector3 wrapDelta(const Vector3& a, const Vector3& b) const = 0;
    // Text over an item in a bubble that follows it (follow mode 1) for displaySeconds, after the
    // item's earlier bubble closed; acceptAllKeys lets any key reach it. The bubble, or null where
    // there is no game interface or it was refused.
    virtual Gump* showItemMessage(Item* item, const char* text, int displaySeconds, bool acceptAllKeys) = 0;
    // The open container windows show their contents again.
    virtual void refreshContainerGumps() = 0;
    // Closes the text gumps bound to the item.
    virtual void closeItemGumps(Item* item) = 0;
    // Depth first among the container's contents at every depth: the first item whose type's base
    // type is baseType and whose tag is tag, or null.
    virtual Item* findContentDeep(Item* container, int baseType, int tag) = 0;
    // Destroys the item with its contents (through the store that holds it); the game's own body.
    virtual void destroyItem(Item* item);
    // A new item of the type at the point with the orientation and item flags (createItemAt), or
    // null when none was made; the game's own body.
    virtual Item* createItem(int type, const WorldPoint& point, const Quaternion& orientation, std::uint32_t flags);
    // A new type with that type's default appearance (ItemHandle::setType); the game's own body.
    virtual void setItemType(Item* item, int type);
    // A spell cast through the magic manager (castFlags bit 0: instant, no mana test; animation -1:
    // the spell's default; endCallback 0: none). Nothing without a magic manager.
    virtual void castSpell(Item* caster, int spell, Item* target, std::uint32_t castFlags, int castAnimation,
                           int endCallback) = 0;
    // The spell a spell scroll's type stands for; 48 (no spell) for any other type.
    virtual int spellForScrollType(int type) const = 0;
    // Ends the camera's scripted control and has the avatar's combatant ready the spell with the
    // flags (bit 0 from a scroll, bit 1 from the toolbelt key); false when it has no combatant.
    virtual bool readyAvatarSpell(int spell, int flags) = 0;
    // The magic manager remembers the item as the source of the next cast.
    virtual void setCastSource(Item* item) = 0;
    // Ends the caster's active spell of the number (its spell process terminates); nothing
    // without a magic manager or such a spell.
    virtual void endSpell(Item* caster, int spell) = 0;
    // The appearance through the current map's store: a shown item's model is rebuilt; the game's
    // own body.
    virtual void setAppearance(Item* item, int appearance);
    // The sound category of sfxcat.flx on the item, when the category exists; and the item's sound
    // stopped. Nothing without sound.
    virtual void playItemSound(Item* item, int category, bool loop) = 0;
    virtual void stopItemSound(Item* item) = 0;
    // A sound by name through the item's sound association, the template as the fallback
    // (Item::playSound); and whether a sound bound to the item still plays (speech not counted).
    // The game's own bodies.
    virtual void playNamedSound(Item* item, const char* name, const char* templateName);
    virtual bool isItemSoundPlaying(Item* item);
    // Whether the point lies in a loaded fast-area cell (isFastAreaCell); the game's own body.
    virtual bool isLoadedCell(int x, int y) const;
    // Takes a shown item out of the fast area (its model goes; it stays in its store).
    virtual void removeFromFastArea(Item* item) = 0;
    // The heads-up bar's health signals (flash and sound); nothing without a bar.
    virtual void signalHealthGain() = 0;
    virtual void signalHealthLoss() = 0;
    // The bar's signal of a bound spell (flash and sound); nothing without a bar.
    virtual void signalSpellBound() = 0;
    // Dresses the avatar in the armour set's look with the bar's interface sounds silent for the
    // change; nothing where there is no avatar model.
    virtual void setAvatarArmourLook(int set) = 0;
    // Whether the heads-up element n (0 to 10) is available; false without a bar.
    virtual bool isHudElementAvailable(int n) const = 0;
    // Opens a bag window on the container under the top gump, or closes the first window showing
    // it. Nothing without a game interface.
    virtual void openContainerGump(Item* container) = 0;
    virtual void closeContainerGump(Item* container) = 0;
    // Whether the item lies below the water surface where the map's cell attribute is 0 or 3.
    virtual bool isInWater(const Item* item) const = 0;
    // The first item the dropped item's body meets swept from 10 units above it down to height 0
    // (margin 10), or null.
    virtual Item* landsOn(Item* dropped) = 0;
    // The first item the item's body meets swept from `from` to `to` with the margin, or null.
    virtual Item* sweepHits(Item* item, const Vector3& from, const Vector3& to, float margin) = 0;
    // Whether the segment from 1 unit above the item down to 50 below it meets base's body
    // (margin 1).
    virtual bool standsOn(const Item* item, Item* base) = 0;
    // Whether body's collision shape meets the segment from a to b.
    virtual bool segmentMeets(Item* body, const Vector3& a, const Vector3& b) = 0;
    // Lowers the item by one unit: an NPC (type below 512) with a movement controller through the
    // controller with its own heading, any other item moved without a fit test. False when refused.
    // The game's own body.
    virtual bool lowerByOne(Item* item);
    // The item's collision body made again from its model's present shape; the game's own body.
    virtual void rebuildPhysicsBody(Item* item);
    // NPC services of trigger actions 85, 86 and 93 (npc: an NPC's item, type below 512).
    // The nearest creature around the item within 1000 units for the key: an item of that base type,
    // or with byTag an item carrying that tag; null when none. The game's own body.
    virtual Item* findNearestCreature(Item* around, int key, bool byTag, int mode);
    // The nearest item carrying the tag within radius units of the item and heightBand of its
    // height, the item itself left out, filtered by the activity queries' flags (ActivityQuery);
    // null when none. The game's own body.
    virtual Item* findNearestTagged(Item* around, int tag, int radius, int heightBand, int flags);
    // The NPC becomes hostile toward the foe through the combat system; the game's own body.
    virtual void makeHostile(Item* npc, Item* foe);
    // Starts the NPC's turn toward the target when its heading differs by more than 0.05 rad; the
    // game's own body.
    virtual void turnToward(Item* npc, Item* target);
    // Tells the NPC's combatant to engage or disengage; nothing without one. The game's own body.
    virtual void setEngaged(Item* npc, bool engaged);
    // Files the item again under the cells its footprint covers (after property 76 was set); the
    // game's own body.
    virtual void refileFootprint(Item* item);
    // How much more gold the avatar can carry (0 at 9999); the game's own body.
    virtual int avatarGoldRoom();
    // Places the item at the point or on the nearest free spot around it (placeNearestFree); the
    // game's own body.
    virtual bool placeNearestFree(Item* item, const WorldPoint& point);
    // The NPC's world item (its live item, else its body), or null; the game's own body.
    virtual Item* npcItem(int npc);
    // Starts the bind ritual at the altar.
    virtual void startBindRitual(Item* altar) = 0;
    // Sound lookups by name: a template's id and a category's id, -1 when not found or without
    // sound; and a template's category played as a sound riding on the item.
    virtual int soundTemplateId(const char* name) const = 0;
    virtual int soundCategoryId(const char* name) const = 0;
    virtual void playItemTemplateSound(Item* item, int templateId, int category) = 0;
    // The PoofFlames setting: particle flames allowed.
    virtual bool poofFlames() const = 0;
    // A new model of the appearance, owned by the caller; null where models cannot be made.
    virtual Element* makeModel(int appearance) = 0;
    // The weather system's wind strength (0 to 255) and direction (x, y, 0); none without weather.
    virtual int windStrength() const = 0;
    virtual Vector3 windDirection() const = 0;
    // The wind's direction as an angle in radians.
    virtual float windAngle() const = 0;
    // The world view's camera eye, and its camera mode set.
    virtual Vector3 cameraEye() const = 0;
    virtual void setCameraMode(int mode) = 0;
    // The game view's item-pick mode for a process: false where the view cannot pick; the item the
    // player picked since (a full item record), taken once; null until then.
    virtual bool beginItemPick() = 0;
    virtual Item* takePickedItem() = 0;
    // A looping positional sound of the sample at the point with its minimum and maximum distance
    // and volume: its handle, or 0 where none started; and a positional sound stopped by handle.
    virtual std::int32_t addPositionalSound(int sample, const Vector3& at, int minimum, int maximum, int volume) = 0;
    virtual void removePositionalSound(std::int32_t handle) = 0;
    // Opens the full-screen world map on that record of its map table; nothing without a game
    // interface.
    virtual void openWorldMap(int recordIndex) = 0;
    // The volume (per cent) and pitch of the sound playing on the item.
    virtual void setItemSoundLevel(Item* item, int volume, int pitch) = 0;
    // Opens book kind bookKind bound to the item, as a scroll or as a book, unless a book is open;
    // nothing without a game interface.
    virtual void openReadable(Item* item, int bookKind, bool scroll) = 0;
};

// The installed world; null while none is.
UsecodeWorld* usecodeWorld();
void setUsecodeWorld(UsecodeWorld* world);
