#pragma once
// The usecode subsystem's view of the running game: the current map's item store, the game mode,
// the world clock and the frame step. Items move without a collision test while there is no
// collision world, and velocities go nowhere while there is no physics. Searches live in
// GameUsecodeSearches.cpp, placement and motion in GameUsecodeMotion.cpp.

#include "usecode/UsecodeWorld.h"

class MapItemStore;

class GameUsecodeWorld : public UsecodeWorld {
public:
    // Items of the store in the sub-cells covering the square: the game's search by map cell.
    static void collectSquare(MapItemStore& items, float x, float y, float halfSize, std::vector<Item*>& out,
                              std::size_t max);
    // The one instance, installed as the usecode world by the game set-up.
    static GameUsecodeWorld& instance();

    int gameMode() const override;
    int currentMap() const override;
    std::uint32_t frameStep() const override;
    WorldPoint position(const Item* item) const override;
    Vector3 modelPosition(const Item* item) const override;
    Vector3 boundsCentre(const Item* item) const override;
    Quaternion orientation(const Item* item) const override;
    std::int32_t getProperty(const Item* item, int id) const override;
    void setProperty(Item* item, int id, std::int32_t value) override;
    void collectInSphere(const Vector3& centre, float radius, std::vector<Item*>& out, std::size_t max) override;
    void collectInSquare(const Vector3& centre, float halfSize, std::vector<Item*>& out, std::size_t max) override;
    // Tag-first through the cell lists' tag collector: crowds of other items hide nothing.
    void collectOfBaseType(const Vector3& centre, float halfSize, int baseType, std::vector<Item*>& out,
                           std::size_t max) override;
    void collectWithTag(const Vector3& centre, float halfSize, int tag, std::vector<Item*>& out,
                        std::size_t max) override;
    Item* findItemOfTypeWithTag(int map, int tag, int type, const WorldPoint& point, int radius) override;
    float totalWeight(const Item* item) const override;
    void setVelocity(Item* item, const Vector3& linear, const Vector3& angular) override;
    void launch(Item* item, const Vector3& velocity) override;
    void floatAtSurface(Item* item, Item* surface) override;
    bool place(Item* item, const WorldPoint& point, const Quaternion& orientation, bool fitTest) override;
    // The collision slide of the item's body (ItemHandle::slideToWithOrientation).
    bool slideTo(Item* item, const WorldPoint& point, const Quaternion& orientation, float speed, bool slideSwitch,
                 WorldPoint* reached) override;
    bool canPlace(int appearance, const WorldPoint& point, const Quaternion& orientation) override;
    bool fitsAt(Item* item, const WorldPoint& point) override;
    Vector3 scale(const Item* item) const override;
    void setScale(Item* item, const Vector3& scale, bool persist) override;
    int appearance(const Item* item) const override;
    Element* element(const Item* item) const override;

    // The item processes' highlight: the item's model takes the highlight colour (10, 0.5, 0.5), or
    // goes back to its own tint (property 78) or neutral.
    static void tintItem(Item* item, bool highlight);

    Item* findItemWithTag(int map, int type, int tag) override;
    // On: saving locked, the game object's map-change flag set, the avatar stopped and its control
    // locked; off releases the three.
    void setMapChanging(bool on) override;
    void holdSaving(bool on) override;
    void changeMap(int map, Item* destination, std::uint32_t flags) override;
    bool moviesEnabled() const override;
    // GameSetup::canWriteData.
    bool canWriteData() const override;
    // Keyed 2D sounds, the music stack and pausing go to the sound manager, when there is one.
    void playSample(int sample, bool looping, int key, int volume) override;
    void stopSample(int key) override;
    void pushMusic(int id, int priority, int entry, int fadeMs) override;
    void popMusic(int id, int fadeMs) override;
    void setSoundPaused(bool paused) override;
    Item* avatar() override;
    std::uint32_t timeOfDay() const override;
    void setTimeOfDay(std::uint32_t units) override;
    int terrainHeight(int x, int y) const override;
    float waterHeight(float x, float y) const override;
    int tileTexture(int x, int y) const override;
    float waterSurface(float x, float y) const override;
    Vector3 sweep(const Vector3& from, const Vector3& to, float margin, std::uint32_t flags) override;
    bool treeShadows() const override;
    int soundTemplateId(const char* name) const override;
    int soundCategoryId(const char* name) const override;
    void playItemTemplateSound(Item* item, int templateId, int category) override;
    bool poofFlames() const override;
    Element* makeModel(int appearance) override;
    int windStrength() const override;
    Vector3 windDirection() const override;
    float windAngle() const override;
    Vector3 cameraEye() const override;
    void setCameraMode(int mode) override;
    // The game view's item pick (GameItemPick) on the game's camera.
    bool beginItemPick() override;
    Item* takePickedItem() override;
    void setItemSoundLevel(Item* item, int volume, int pitch) override;
    void openWorldMap(int recordIndex) override;
    std::int32_t addPositionalSound(int sample, const Vector3& at, int minimum, int maximum, int volume) override;
    void removePositionalSound(std::int32_t handle) override;
    std::uint32_t mapFlags() const override;
    Vector3 wrapDelta(const Vector3& a, const Vector3& b) const override;
    std::uint32_t unstoppedFrameStep() const override;
    // A speech gump over the item under the top root.
    Gump* showItemMessage(Item* item, const char* text, int displaySeconds, bool acceptAllKeys) override;
    void refreshContainerGumps() override;
    void closeItemGumps(Item* item) override;
    Item* findContentDeep(Item* container, int baseType, int tag) override;
    Item* findInAvatarInventory(int type, int tag) override;
    void castSpell(Item* caster, int spell, Item* target, std::uint32_t castFlags, int castAnimation,
                   int endCallback) override;
    void endSpell(Item* caster, int spell) override;
    int spellForScrollType(int type) const override;
    bool readyAvatarSpell(int spell, int flags) override;
    void setCastSource(Item* item) override;
    void playItemSound(Item* item, int category, bool loop) override;
    void stopItemSound(Item* item) override;
    void removeFromFastArea(Item* item) override;
    void signalHealthGain() override;
    void signalSpellBound() override;
    void startBindRitual(Item* altar) override;
    void signalHealthLoss() override;
    // The bar's sounds are switched off for the change and back to what they were afterwards.
    void setAvatarArmourLook(int set) override;
    bool isHudElementAvailable(int n) const override;
    // The bag window opens at the view's top left; the container window's own placement follows.
    void openContainerGump(Item* container) override;
    void closeContainerGump(Item* container) override;
    bool isInWater(const Item* item) const override;
    Item* landsOn(Item* dropped) override;
    void changeMapTo(int map, const Vector3& position, const Quaternion& orientation) override;
    Item* sweepHits(Item* item, const Vector3& from, const Vector3& to, float margin) override;
    bool standsOn(const Item* item, Item* base) override;
    bool segmentMeets(Item* body, const Vector3& a, const Vector3& b) override;
    // The journal book in scroll mode under the top root, bound to the item.
    void openReadable(Item* item, int bookKind, bool scroll) override;

private:
    MapItemStore* store() const;
    // The store whose pools hold the record: the current map's, or the NPC possessions store;
    // null for neither.
    MapItemStore* holder(const Item* item) const;
    // The current store when it holds the record, else null.
    MapItemStore* currentHolder(const Item* item) const;
    // The outermost container of a contained item (the item itself otherwise).
    const Item* outermost(const Item* item) const;
    void collectSquare(float x, float y, float halfSize, std::vector<Item*>& out, std::size_t max) const;
    // The store of the map (loaded on first use), or null.
    MapItemStore* storeOfMap(int map) const;
};
