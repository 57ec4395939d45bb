#pragma once
// A small world for usecode tests: full item records with positions, properties, weights and
// motion kept beside them, a type database built from a list of base types, and the item handle
// table bound to it.

#include "tests/usecode/NullUsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleStore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class LightManager;

class FakeUsecodeWorld : public NullUsecodeWorld, public ItemHandleStore {
public:
    // A light manager that follows the items of the installed usecode world as the game's hooks do:
    // an item's light lives while the item is live and shown, at its world position and turned as
    // it is; a drawn element names its item's type.
    static std::unique_ptr<LightManager> makeLightManager();

    struct State {
        WorldPoint position;
        Quaternion orientation;
        std::map<int, std::int32_t> properties;
        float weight = 1.0f;
        Vector3 linear;
        Vector3 angular;
        int launches = 0;
        Vector3 scale{1.0f, 1.0f, 1.0f};
        bool destroyed = false;
    };

    // Installs itself as the usecode world and the current item store; types: the base type of
    // each type number (a type based on itself ends its chain).
    explicit FakeUsecodeWorld(const std::vector<int>& baseTypes = {});
    ~FakeUsecodeWorld() override;

    Item* add(int type, WorldPoint position, std::uint32_t flags = 0x10, std::uint16_t tag = 0);
    void destroy(Item* item);
    State& state(const Item* item);
    // Items with the type, in creation order.
    std::vector<Item*> ofType(int type);

    int mode = 1;
    int map = 5;
    std::uint32_t step = 16;
    // With placeShows, a placed item is shown (flag 0x10) unless it is disappeared, as the fast
    // area files it.
    bool placeShows = false;
    // Points where a fit test fails (items there do not fit).
    std::vector<WorldPoint> blocked;
    // When set, a fit test also fails for the orientations it refuses.
    std::function<bool(const Item* item, const Quaternion& orientation)> fits;
    // Called after an item was placed (as the destination's triggers would run).
    std::function<void(Item* item, const WorldPoint& point)> onPlace;
    // When set, answers slideTo in place of the blocked points: it sets where the slide left the
    // item (reached starts at the item's position) and answers whether it got all the way.
    std::function<bool(const WorldPoint& point, WorldPoint& reached)> slide;

    // UsecodeWorld
    int gameMode() const override { return mode; }
    int currentMap() const override { return map; }
    std::uint32_t frameStep() const override { return step; }
    WorldPoint position(const Item* item) const override;
    Vector3 modelPosition(const Item* item) const override;
    Vector3 boundsCentre(const Item* item) const override;
    Quaternion orientation(const Item* item) const override;
    std::int32_t getProperty(const Item* item, int id) const override;
    void setProperty(Item* item, int id, std::int32_t value) override;
    void collectInSphere(const Vector3& centre, float radius, std::vector<Item*>& out, std::size_t max) override;
    void collectInSquare(const Vector3& centre, float halfSize, std::vector<Item*>& out, std::size_t max) override;
    Item* findItemOfTypeWithTag(int map, int tag, int type, const WorldPoint& point, int radius) override;
    float totalWeight(const Item* item) const override;
    void setVelocity(Item* item, const Vector3& linear, const Vector3& angular) override;
    void launch(Item* item, const Vector3& velocity) override;
    bool place(Item* item, const WorldPoint& point, const Quaternion& orientation, bool fitTest) override;
    bool slideTo(Item* item, const WorldPoint& point, const Quaternion& orientation, float speed, bool slideSwitch,
                 WorldPoint* reached) override;
    bool canPlace(int appearance, const WorldPoint& point, const Quaternion& orientation) override;
    Vector3 scale(const Item* item) const override;
    void setScale(Item* item, const Vector3& scale, bool persist) override;
    int appearance(const Item* item) const override;
    Element* element(const Item* item) const override;
    // Models of items (not owned). The test stands for the world view: a model it drew in the last
    // frame has element flag 0x2000 clear, as a new one has it set.
    std::map<const Item*, Element*> elements;
    // A shown item whose model was drawn.
    bool isModelShown(Item* item) const override;

    // The ground: terrain heights (0 everywhere unless set), the floor a sweep down stops on (the
    // terrain unless set: a roof or a ledge over it), one texture under every tile, and the water.
    std::function<int(int x, int y)> terrain;
    std::function<float(float x, float y)> floor;
    int texture = 0;
    float water = -10000.0f;
    int terrainHeight(int x, int y) const override { return terrain ? terrain(x, y) : 0; }
    int tileTexture(int, int) const override { return texture; }
    float waterSurface(float, float) const override { return water; }
    // Stops on the floor under the end point when the sweep passes through it, and short of a roof
    // (any of `roofs`, 1 below it) over the start.
    std::vector<Vector3> roofs;
    Vector3 sweep(const Vector3& from, const Vector3& to, float, std::uint32_t) override
    {
        for (const Vector3& roof : roofs)
            if (std::fabs(from.x - roof.x) < 100 && std::fabs(from.y - roof.y) < 100 && from.z < roof.z && to.z >= roof.z)
                return Vector3(to.x, to.y, roof.z - 1);
        const float under = floor ? floor(to.x, to.y) : static_cast<float>(terrainHeight(static_cast<int>(to.x),
                                                                                          static_cast<int>(to.y)));
        Vector3 stop = to;
        if (from.z >= under && to.z < under)
            stop.z = under;
        return stop;
    }

    Item* findItemWithTag(int map, int type, int tag) override;
    void setMapChanging(bool on) override { mapChanging += on ? 1 : -1; }
    // The saving locks held (holdSaving on less off).
    int savingHeld = 0;
    void holdSaving(bool on) override { savingHeld += on ? 1 : -1; }
    void changeMap(int map, Item* destination, std::uint32_t flags) override;
    std::uint32_t timeOfDay() const override { return clock; }
    void setTimeOfDay(std::uint32_t units) override { clock = units; }

    // The sound requests, as "sample 5 loop 0 key 2 volume 100", "stop 2", "push 9 1 3 400", "pop 9 200".
    std::vector<std::string> sounds;
    void playSample(int sample, bool looping, int key, int volume) override
    {
        sounds.push_back("sample " + std::to_string(sample) + " loop " + std::to_string(looping) + " key "
                         + std::to_string(key) + " volume " + std::to_string(volume));
    }
    void stopSample(int key) override { sounds.push_back("stop " + std::to_string(key)); }
    void pushMusic(int id, int priority, int entry, int fadeMs) override
    {
        sounds.push_back("push " + std::to_string(id) + " " + std::to_string(priority) + " " + std::to_string(entry)
                         + " " + std::to_string(fadeMs));
    }
    void popMusic(int id, int fadeMs) override
    {
        sounds.push_back("pop " + std::to_string(id) + " " + std::to_string(fadeMs));
    }

    struct MapChange {
        int map;
        Item* destination;
        std::uint32_t flags;
    };
    std::vector<MapChange> mapChanges;
    // Map changes to a position: the map, the position and the orientation.
    struct MapMove {
        int map;
        Vector3 position;
        Quaternion orientation;
    };
    std::vector<MapMove> mapMoves;
    void changeMapTo(int map, const Vector3& position, const Quaternion& orientation) override
    {
        mapMoves.push_back({map, position, orientation});
    }
    int mapChanging = 0;
    std::uint32_t clock = 0;

    // Contents of containers, in order (depth-first searches walk them), and the avatar.
    std::map<const Item*, std::vector<Item*>> contents;
    Item* avatarItem = nullptr;
    Item* avatar() override { return avatarItem; }
    Item* findContentDeep(Item* container, int baseType, int tag) override;
    void destroyItem(Item* item) override { destroy(item); }
    // Texts shown over items with their accept-all-keys switches, and the container windows'
    // refreshes.
    std::vector<std::string> messages;
    std::vector<bool> messageSwitches;
    Gump* showItemMessage(Item*, const char* text, int, bool acceptAllKeys) override
    {
        messages.emplace_back(text);
        messageSwitches.push_back(acceptAllKeys);
        return nullptr;
    }
    // The item-pick mode: the item the player picks, taken once.
    Item* pickedItem = nullptr;
    bool beginItemPick() override { return true; }
    Item* takePickedItem() override { return std::exchange(pickedItem, nullptr); }
    int containerRefreshes = 0;
    void refreshContainerGumps() override { ++containerRefreshes; }
    // Types of the items whose text gumps were closed, in order.
    std::vector<int> gumpsClosed;
    void closeItemGumps(Item* item) override { gumpsClosed.push_back(item->type()); }

    // Items made through createItem, in order.
    std::vector<Item*> created;
    // New items are added at the point with the orientation; castSpell calls are recorded as
    // "<caster type> <spell> <target type or -1> <flags> <animation> <callback>".
    Item* createItem(int type, const WorldPoint& point, const Quaternion& orientation, std::uint32_t flags) override
    {
        Item* made = add(type, point, flags);
        state(made).orientation = orientation;
        created.push_back(made);
        return made;
    }
    void setItemType(Item* item, int type) override { item->setType(static_cast<std::uint16_t>(type)); }
    std::vector<std::string> spells;
    void castSpell(Item* caster, int spell, Item* target, std::uint32_t castFlags, int castAnimation,
                   int endCallback) override
    {
        spells.push_back(std::to_string(caster ? caster->type() : -1) + " " + std::to_string(spell) + " "
                         + std::to_string(target ? target->type() : -1) + " " + std::to_string(castFlags) + " "
                         + std::to_string(castAnimation) + " " + std::to_string(endCallback));
    }
    void endSpell(Item* caster, int spell) override
    {
        spells.push_back("end " + std::to_string(caster ? caster->type() : -1) + " " + std::to_string(spell));
    }
    void setAppearance(Item* item, int appearance) override
    {
        item->setAppearance(static_cast<std::uint16_t>(appearance));
    }
    // Item sounds join the sound requests as "item 901 category 7 loop 1" and "stop item 901".
    void playItemSound(Item* item, int category, bool loop) override
    {
        sounds.push_back("item " + std::to_string(item->type()) + " category " + std::to_string(category) + " loop "
                         + std::to_string(loop));
    }
    void stopItemSound(Item* item) override { sounds.push_back("stop item " + std::to_string(item->type())); }
    // Sound names known by id (templates and categories alike); template sounds on items join the
    // sound requests as "template 7 category 3 on 575".
    std::map<std::string, int> soundIds;
    int soundTemplateId(const char* name) const override { return soundId(name); }
    int soundCategoryId(const char* name) const override { return soundId(name); }
    void playItemTemplateSound(Item* item, int templateId, int category) override
    {
        sounds.push_back("template " + std::to_string(templateId) + " category " + std::to_string(category) + " on "
                         + std::to_string(item->type()));
    }
    int soundId(const char* name) const
    {
        const auto it = soundIds.find(name);
        return it == soundIds.end() ? -1 : it->second;
    }
    // Positional sounds join the sound requests as "positional 4 at 10 20 30 range 100 900 volume 100
    // handle 7" and "remove positional 7"; handles count from 7.
    std::int32_t nextPositional = 7;
    std::int32_t addPositionalSound(int sample, const Vector3& at, int minimum, int maximum, int volume) override
    {
        sounds.push_back("positional " + std::to_string(sample) + " at " + std::to_string(static_cast<int>(at.x)) + " "
                         + std::to_string(static_cast<int>(at.y)) + " " + std::to_string(static_cast<int>(at.z))
                         + " range " + std::to_string(minimum) + " " + std::to_string(maximum) + " volume "
                         + std::to_string(volume) + " handle " + std::to_string(nextPositional));
        return nextPositional++;
    }
    void removePositionalSound(std::int32_t handle) override
    {
        sounds.push_back("remove positional " + std::to_string(handle));
    }
    // The world map records opened and the altars where a bind ritual was asked for.
    std::vector<int> worldMaps;
    // (floating item, surface item) per floatAtSurface.
    std::vector<std::pair<Item*, Item*>> floats;
    void floatAtSurface(Item* item, Item* surface) override { floats.emplace_back(item, surface); }
    void openWorldMap(int recordIndex) override { worldMaps.push_back(recordIndex); }
    std::vector<Item*> ritualAltars;
    // The NPCs' world items.
    std::map<int, Item*> npcItems;
    Item* npcItem(int npc) override
    {
        const auto it = npcItems.find(npc);
        return it == npcItems.end() ? nullptr : it->second;
    }
    void startBindRitual(Item* altar) override { ritualAltars.push_back(altar); }
    // The weather's wind: its strength (0 to 255) and direction.
    int wind = 0;
    Vector3 windHeading;
    int windStrength() const override { return wind; }
    Vector3 windDirection() const override { return windHeading; }
    // The PoofFlames setting.
    bool poof = false;
    bool poofFlames() const override { return poof; }
    // Models made for appearances (owned by the caller); none unless set.
    std::function<Element*(int appearance)> models;
    Element* makeModel(int appearance) override { return models ? models(appearance) : nullptr; }
    // Named item sounds join the sound requests as "named 901 Targeted / Appear Disappear"; the
    // items whose sound still plays; an item taken out of the fast area loses flag 0x10.
    void playNamedSound(Item* item, const char* name, const char* templateName) override
    {
        sounds.push_back("named " + std::to_string(item->type()) + " " + name + " / " + templateName);
    }
    std::set<const Item*> soundPlaying;
    bool isItemSoundPlaying(Item* item) override { return soundPlaying.count(item) != 0; }
    // Cells count as loaded unless their point is listed here.
    std::vector<WorldPoint> unloaded;
    bool isLoadedCell(int x, int y) const override
    {
        return std::none_of(unloaded.begin(), unloaded.end(), [&](const WorldPoint& p) { return p.x == x && p.y == y; });
    }
    void removeFromFastArea(Item* item) override { item->setFlags(item->flags() & ~Item::flagShown); }
    int healthGains = 0;
    int healthLosses = 0;
    void signalHealthGain() override { ++healthGains; }
    void signalHealthLoss() override { ++healthLosses; }
    int spellBoundSignals = 0;
    void signalSpellBound() override { ++spellBoundSignals; }
    // The armour looks asked for, and the heads-up elements that are available.
    std::vector<int> armourLooks;
    std::set<int> hudAvailable;
    void setAvatarArmourLook(int set) override { armourLooks.push_back(set); }
    bool isHudElementAvailable(int n) const override { return hudAvailable.count(n) != 0; }
    // Containers whose bag window is open.
    std::vector<Item*> openWindows;
    void openContainerGump(Item* container) override { openWindows.push_back(container); }
    void closeContainerGump(Item* container) override { std::erase(openWindows, container); }
    // Items in water, what dropped items land on, which items stand on which, and the bodies a
    // segment meets.
    std::vector<const Item*> wet;
    std::map<const Item*, Item*> landings;
    std::multimap<const Item*, const Item*> standing;
    std::vector<const Item*> meetsSegment;
    bool isInWater(const Item* item) const override { return std::find(wet.begin(), wet.end(), item) != wet.end(); }
    Item* landsOn(Item* dropped) override
    {
        auto it = landings.find(dropped);
        return it == landings.end() ? nullptr : it->second;
    }
    // A sweep meets what the item lands on.
    Item* sweepHits(Item* item, const Vector3&, const Vector3&, float) override { return landsOn(item); }
    bool standsOn(const Item* item, Item* base) override
    {
        for (auto [it, last] = standing.equal_range(item); it != last; ++it)
            if (it->second == base)
                return true;
        return false;
    }
    bool segmentMeets(Item* body, const Vector3&, const Vector3&) override
    {
        return std::find(meetsSegment.begin(), meetsSegment.end(), body) != meetsSegment.end();
    }

    // Lowering goes one unit down unless the lower point is blocked; body rebuilds are counted.
    bool lowerByOne(Item* item) override
    {
        WorldPoint lower = state(item).position;
        lower.z = static_cast<std::int16_t>(lower.z - 1);
        if (isBlocked(lower))
            return false;
        state(item).position = lower;
        return true;
    }
    int bodyRebuilds = 0;
    void rebuildPhysicsBody(Item*) override { ++bodyRebuilds; }

    // NPC services are noted as "hostile 5 901", "turn 5 901", "engage 5 1", "footprint 901".
    // The nearest creature: among the shown items within the square of 1000 around the item (the
    // item itself left out), the nearest by horizontal distance of those carrying the key as tag,
    // or whose type's base type is the key; mode 64 keeps NPCs only, mode 1 drops items with flag
    // 0x40000.
    std::vector<std::string> npcCalls;
    Item* findNearestCreature(Item* around, int key, bool byTag, int mode) override;
    // Tag searches are noted as "tag <tag> <radius> <band> <flags>"; the nearest shown item carrying
    // the tag within the radius answers.
    std::vector<std::string> tagSearches;
    Item* findNearestTagged(Item* around, int tag, int radius, int heightBand, int flags) override
    {
        tagSearches.push_back("tag " + std::to_string(tag) + " " + std::to_string(radius) + " " +
                              std::to_string(heightBand) + " " + std::to_string(flags));
        return nearest(around, tag, true, 0, radius);
    }
    void makeHostile(Item* npc, Item* foe) override
    {
        npcCalls.push_back("hostile " + std::to_string(npc->type()) + " " + std::to_string(foe->type()));
    }
    void turnToward(Item* npc, Item* target) override
    {
        npcCalls.push_back("turn " + std::to_string(npc->type()) + " " + std::to_string(target->type()));
    }
    void setEngaged(Item* npc, bool engaged) override
    {
        npcCalls.push_back("engage " + std::to_string(npc->type()) + " " + std::to_string(engaged));
    }
    void refileFootprint(Item* item) override { npcCalls.push_back("footprint " + std::to_string(item->type())); }

    // The avatar's room for gold; dropped items are placed at the point itself.
    int goldRoom = 9999;
    int avatarGoldRoom() override { return goldRoom; }
    bool placeNearestFree(Item* item, const WorldPoint& point) override
    {
        return place(item, point, state(item).orientation, false);
    }

    // ItemHandleStore
    int getMapNumber() const override { return map; }
    std::uint32_t getHandleRow(const Item* item) const override;
    void setHandleRow(Item* item, std::uint32_t row) override;
    std::int32_t getItemPosition(const Item* item) const override;
    Item* getItemAtPosition(std::int32_t position) const override;

private:
    bool isBlocked(const WorldPoint& point) const;
    Item* nearest(Item* around, int key, bool byTag, int mode, int radius);

    std::vector<std::unique_ptr<std::array<std::uint8_t, 32>>> records_;
    std::map<const Item*, State> states_;
};
