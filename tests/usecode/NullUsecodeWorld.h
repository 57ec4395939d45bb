/*
 * Gives a test world fixed answers, so that a test overrides only the services it looks at. No
 * state is kept: setters drop their arguments, and timeOfDay() stays 0 after setTimeOfDay(). The
 * few methods with logic of their own build on frameStep, collectInSquare, canPlace, appearance
 * and orientation, which this class does not define and a deriving world supplies. Through these
 * the searches and the fit test follow the items that the deriving world holds.
 */
#pragma once
// The base of tests' usecode worlds: every service of the neighbouring subsystems does nothing and
// answers none (no item, false, 0, -1 for a sound name); the ground is flat at 0 without water
// waves, sweeps meet nothing, tag and type searches filter the square search and a fit asks
// canPlace with the item's appearance. The item store's own methods stay for the test's world to
// give.

#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"

class NullUsecodeWorld : public UsecodeWorld {
public:
    // Follows frameStep(), so a test that sets its step sets both clocks at once.
    std::uint32_t unstoppedFrameStep() const override { return frameStep(); }
    void collectWithTag(const Vector3& centre, float halfSize, int tag, std::vector<Item*>& out,
                        std::size_t max) override
    {
        std::vector<Item*> square;
        // The square search runs without a limit, since -1 becomes the largest size_t. Passing max
        // here would let items with other tags use up the places before the filter sees the right
        // ones.
        collectInSquare(centre, halfSize, square, static_cast<std::size_t>(-1));
        for (Item* item : square) {
            // The limit counts what the caller already had in out. With two entries there and max
            // 3, one more item is added; with max 0, none is.
            if (out.size() >= max)
                return;
            // The compact test comes first, so tag() is not asked of a compact item; such an item
            // never matches, whatever the tag.
            if (!item->isCompact() && item->tag() == tag)
                out.push_back(item);
        }
    }
    void collectOfBaseType(const Vector3& centre, float halfSize, int baseType, std::vector<Item*>& out,
                           std::size_t max) override
    {
        std::vector<Item*> square;
        // Unlimited for the same reason as in collectWithTag: max applies to the matches, not to
        // the items looked at.
        collectInSquare(centre, halfSize, square, static_cast<std::size_t>(-1));
        for (Item* item : square) {
            if (out.size() >= max)
                return;
            // An item whose type number has no Type entry is passed over, so the search never
            // reads through a null pointer.
            const Type* type = Type::get(item->type());
            if (type && type->baseType == baseType)
                out.push_back(item);
        }
    }
    bool fitsAt(Item* item, const WorldPoint& point) override
    {
        // The item's own orientation is used with the new point, so the test is for moving it as
        // it stands, without a turn.
        return canPlace(appearance(item), point, orientation(item));
    }
    // Code that needs a model finds none here; a test that animates a node must override this.
    Element* element(const Item*) const override { return nullptr; }

    Item* findItemWithTag(int, int, int) override { return nullptr; }
    Item* avatar() override { return nullptr; }
    Item* findInAvatarInventory(int, int) override { return nullptr; }
    std::uint32_t timeOfDay() const override { return 0; }
    void setTimeOfDay(std::uint32_t) override {}
    void setMapChanging(bool) override {}
    void holdSaving(bool) override {}
    void changeMap(int, Item*, std::uint32_t) override {}
    void changeMapTo(int, const Vector3&, const Quaternion&) override {}
    void playSample(int, bool, int, int) override {}
    void stopSample(int) override {}
    void pushMusic(int, int, int, int) override {}
    void popMusic(int, int) override {}
    void setSoundPaused(bool) override {}
    bool moviesEnabled() const override { return true; }
    bool canWriteData() const override { return false; }
    bool treeShadows() const override { return true; }
    int terrainHeight(int, int) const override { return 0; }
    float waterHeight(float, float) const override { return 0.0f; }
    std::uint32_t mapFlags() const override { return 0; }
    int tileTexture(int, int) const override { return 0; }
    // Goes through the virtual waterHeight(), so a world that overrides the height alone changes
    // the surface with it.
    float waterSurface(float x, float y) const override { return waterHeight(x, y); }
    void floatAtSurface(Item*, Item*) override {}
    // Answers the end point, so a swept move always covers its full distance.
    Vector3 sweep(const Vector3&, const Vector3& to, float, std::uint32_t) override { return to; }
    // A plain difference: positions at opposite edges of a map count as far apart, as nothing
    // wraps here.
    Vector3 wrapDelta(const Vector3& a, const Vector3& b) const override { return a - b; }
    Gump* showItemMessage(Item*, const char*, int, bool) override { return nullptr; }
    void refreshContainerGumps() override {}
    void closeItemGumps(Item*) override {}
    Item* findContentDeep(Item*, int, int) override { return nullptr; }
    void castSpell(Item*, int, Item*, std::uint32_t, int, int) override {}
    int spellForScrollType(int) const override { return 48; } // no spell
    bool readyAvatarSpell(int, int) override { return false; }
    void setCastSource(Item*) override {}
    void endSpell(Item*, int) override {}
    void playItemSound(Item*, int, bool) override {}
    void stopItemSound(Item*) override {}
    void removeFromFastArea(Item*) override {}
    void signalHealthGain() override {}
    void signalHealthLoss() override {}
    void signalSpellBound() override {}
    void setAvatarArmourLook(int) override {}
    bool isHudElementAvailable(int) const override { return false; }
    void openContainerGump(Item*) override {}
    void closeContainerGump(Item*) override {}
    bool isInWater(const Item*) const override { return false; }
    Item* landsOn(Item*) override { return nullptr; }
    Item* sweepHits(Item*, const Vector3&, const Vector3&, float) override { return nullptr; }
    bool standsOn(const Item*, Item*) override { return false; }
    bool segmentMeets(Item*, const Vector3&, const Vector3&) override { return false; }
    void startBindRitual(Item*) override {}
    int soundTemplateId(const char*) const override { return -1; }
    int soundCategoryId(const char*) const override { return -1; }
    void playItemTemplateSound(Item*, int, int) override {}
    bool poofFlames() const override { return false; }
    Element* makeModel(int) override { return nullptr; }
    int windStrength() const override { return 0; }
    Vector3 windDirection() const override { return Vector3(); }
    float windAngle() const override { return 0.0f; }
    Vector3 cameraEye() const override { return Vector3(); }
    void setCameraMode(int) override {}
    bool beginItemPick() override { return false; }
    Item* takePickedItem() override { return nullptr; }
    // Each sound gets the same handle 0, so a test cannot tell two sounds apart by it.
    std::int32_t addPositionalSound(int, const Vector3&, int, int, int) override { return 0; }
    void removePositionalSound(std::int32_t) override {}
    void openWorldMap(int) override {}
    void setItemSoundLevel(Item*, int, int) override {}
    void openReadable(Item*, int, bool) override {}
};
