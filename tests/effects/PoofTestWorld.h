/*
 * Stands in for the game behind the PoofWorld interface. A test fills the public maps and switches
 * and runs frames() or tick(); Poof::step() then calls back into the overrides, which answer from
 * those members or log what was asked of them for the test to check. Item pointers are the keys
 * that tie many of the maps together, so a record has to keep its address for the life of the
 * world. Lookups that find nothing give nullopt, -1 or a default.
 */
#pragma once
// A small world for particle tests: items are 32-byte records in memory with a position each,
// shown in the fast area when made; lights, sounds, overlays and bones are kept for inspection.
// Constructing one installs it, sets up the particle system and seeds its generator; destroying it
// frees everything again.

#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofParticleDesc.h"
#include "tests/support/NullPoofWorld.h"
#include "scene/ScreenOverlay.h"
#include "tests/support/MapHandleStore.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Instances work through process-wide state, the handle table and the installed world, so the
// lifetimes of two must not overlap.
class PoofTestWorld : public NullPoofWorld {
public:
    PoofTestWorld()
    {
        // The handle table and store come first, as makeItem() and the particle code create
        // handles. Freeing before initStatics clears what an earlier test may have left behind.
        ItemHandleTable::init();
        ItemHandleTable::setCurrentStore(&store);
        previousWorld_ = PoofWorld::install(this);
        Poof::freeAll();
        Poof::initStatics();
        Poof::seedRandom(1);
    }
    ~PoofTestWorld() override
    {
        // Particles are freed while this world is still installed, so they can give back items and
        // lights through it. The handles go before the store and table they belong to.
        Poof::freeAll();
        PoofWorld::install(previousWorld_);
        handles.clear();
        ItemHandleTable::setCurrentStore(nullptr);
        ItemHandleTable::destroy();
    }

    // An item of the type at the point, shown (flag 0x10), with a handle kept by the world.
    Item* makeItem(int type, const Vector3& at = {}, std::uint32_t flags = Item::flagShown)
    {
        // A deque does not move its elements when it grows at the end, so the Item pointers used
        // as map keys and held by tests stay valid.
        records.emplace_back();
        records.back().fill(0);
        Item* item = Item::at(records.back().data());
        item->setType(static_cast<std::uint16_t>(type));
        item->setFlags(flags);
        item->setOrientation(Quaternion());
        positions[item] = at;
        handles.emplace_back(item);
        return item;
    }
    // The NPC caster of the spell-effect tests: type 0 at (1000, 1000, 0), 100 high, with its hands
    // (bones 21 and 22) at 60 on either side.
    Item* makeCaster()
    {
        Item* caster = makeItem(0, Vector3(1000, 1000, 0));
        heights[caster] = 100.0f;
        bones[{caster, 21}] = Vector3(990, 1000, 60);
        bones[{caster, 22}] = Vector3(1010, 1000, 60);
        return caster;
    }
    // The live particles of the table, in slot order.
    static std::vector<PoofEmitter*> activeEmitters()
    {
        std::vector<PoofEmitter*> out;
        for (int i = 0; i < Poof::TableSize; ++i)
            if (PoofEmitter* e = Poof::tableSlot(i); e && e->active)
                out.push_back(e);
        return out;
    }
    // The bones the live particles hang on (a casting flourish's hands).
    static std::vector<int> hungBones()
    {
        std::vector<int> bones;
        for (PoofEmitter* e : activeEmitters())
            if (e->hangsOnBone())
                bones.push_back(e->particle()->attachBone);
        return bones;
    }
    // Steps the particle system by frames of ms world milliseconds each.
    void frames(int count, std::uint32_t ms = 67)
    {
        for (int i = 0; i < count; ++i) {
            // Poof::step() reads this back through frameStepMs(). The value stays set afterwards.
            step = ms;
            Poof::step();
        }
    }
    // One tick: a frame just long enough for one.
    void tick(int count = 1) { frames(count, 67); }

    std::uint32_t frameStepMs() override { return step; }
    ItemHandle createItem(int type, const WorldPoint& at, const Quaternion& q, std::uint32_t flags) override
    {
        // An empty handle tells the caller that no item was made; the counters and logs stay
        // untouched.
        if (refuseItems)
            return {};
        // The item drops flag 0x400 and is shown whatever was asked for, while createFlags keeps
        // the flags exactly as passed.
        Item* item = makeItem(type, Vector3::fromPosition(at), (flags & ~0x400u) | Item::flagShown);
        item->setOrientation(q);
        ++created;
        createdTypes.push_back(type);
        createFlags.push_back(flags);
        return ItemHandle(item);
    }
    void destroyItem(Item* item) override
    {
        // Only marks the record as freed. The bytes, handle and map entries stay, so a test can
        // still look at the item, and no later item gets the same address.
        item->setType(Item::freedType);
        ++destroyed;
    }
    bool isVisible(Item* item) override { return !invisible.count(item); }
    WorldPoint itemPosition(Item* item) override { return WorldPoint(positions[item]); }
    void moveWithCollision(Item* item, const Vector3& p, const Quaternion&) override
    {
        // Goes straight to the point with no collision test. Only this way of moving is counted in
        // moves.
        positions[item] = p;
        ++moves;
    }
    bool slideTo(Item* item, const WorldPoint& p) override
    {
        if (blockSlides)
            return false;
        positions[item] = Vector3::fromPosition(p);
        return true;
    }
    void setOrientation(Item* item, const Quaternion& q) override { item->setOrientation(q); }
    Vector3 getScale(Item* item) override { return scales.count(item) ? scales[item] : Vector3(1, 1, 1); }
    void setScale(Item* item, const Vector3& s) override { scales[item] = s; }
    void setType(Item* item, int type) override { item->setType(static_cast<std::uint16_t>(type)); }
    std::int32_t getProperty(Item* item, int id) override { return properties[{item, id}]; }
    void setProperty(Item* item, int id, std::int32_t v) override { properties[{item, id}] = v; }
    void setFlagWord(Item* item, std::uint32_t word) override { item->setFlags(word); }
    std::optional<Vector3> modelPosition(Item* item) override
    {
        return models.count(item) ? std::optional<Vector3>(models[item]) : std::nullopt;
    }
    std::optional<float> modelHeight(Item* item) override
    {
        return heights.count(item) ? std::optional<float>(heights[item]) : std::nullopt;
    }
    std::optional<Vector3> nodePosition(Item* item, std::int32_t bone) override
    {
        auto it = bones.find({item, bone});
        return it == bones.end() ? std::nullopt : std::optional<Vector3>(it->second);
    }
    std::optional<Vector3> colourFactors(Item* item) override
    {
        return tints.count(item) ? std::optional<Vector3>(tints[item]) : std::nullopt;
    }
    void setColourFactors(Item* item, const Vector3& c) override { tints[item] = c; }
    void startAnimation(Item*, int animation, int) override { animations.push_back(animation); }
    std::optional<float> npcYaw(Item* item) override
    {
        return yaws.count(item) ? std::optional<float>(yaws[item]) : std::nullopt;
    }
    std::optional<float> modelRadius(Item* item) override
    {
        return radii.count(item) ? std::optional<float>(radii[item]) : std::nullopt;
    }
    std::optional<Vector3> meshAttachPoint(Item* item, int mesh, int) override
    {
        auto it = attachPoints.find({item, mesh});
        return it == attachPoints.end() ? std::nullopt : std::optional<Vector3>(it->second);
    }
    int hangModel(Item* item, int mesh, std::int32_t bone, std::int32_t, const Vector3& s, int alpha) override
    {
        // An unknown bone or a mesh listed as missing fails without using up a number. Numbers
        // only rise and so are never given twice, which lets the scale and alpha maps use the node
        // alone as key.
        if (!bones.count({item, bone}) || (missingMeshes.count(mesh)))
            return -1;
        const int node = nextNode++;
        hung[{item, node}] = bone;
        nodeScales[node] = s;
        nodeAlphas[node] = alpha;
        return node;
    }
    bool hungNodeExists(Item* item, int node) override { return hung.count({item, node}) != 0; }
    std::optional<Vector3> hungNodePosition(Item* item, int node) override
    {
        auto it = hung.find({item, node});
        // Goes through the bone each time, so changing an entry in bones moves all nodes hung on
        // it.
        return it == hung.end() ? std::nullopt : nodePosition(item, it->second);
    }
    void setHungNodeScale(Item*, int node, const Vector3& s) override { nodeScales[node] = s; }
    void setHungNodeAlpha(Item*, int node, int a) override { nodeAlphas[node] = a; }
    // The node's scale and alpha entries stay for inspection.
    void unhangModel(Item* item, int node) override { hung.erase({item, node}); }
    std::int32_t groundHeight(std::int32_t, std::int32_t) override { return ground; }
    std::int32_t waterHeight(std::int32_t, std::int32_t) override { return water; }
    // A sweep stops at sweepStop when one is set, else it reaches its end.
    // Stops where a test says (sweepStop), else on the ground plane when the move goes down through it.
    Vector3 traceMovement(const Vector3& from, const Vector3& to) override
    {
        if (sweepStop)
            return *sweepStop;
        const float floor = static_cast<float>(ground);
        // A start below the ground or an end at or above it is not stopped.
        if (from.z < floor || to.z >= floor)
            return to;
        // From z 30 to z -10 with ground 0 the share is 30 / 40 = 0.75, so the result lies three
        // quarters along, at z 0. A start exactly on the ground gives share 0 and stays where it
        // is.
        const float share = from.z == to.z ? 0.0f : (from.z - floor) / (from.z - to.z);
        return from + (to - from) * share;
    }
    void applyAreaDamage(int r, int amount, const Vector3&, std::int32_t, Item*) override
    {
        damage.push_back({r, amount});
    }
    LightSource* addLight(const LightSource::Params& p, Item* item) override
    {
        lights.push_back(std::make_unique<LightSource>(p));
        if (item)
            itemLights[item] = lights.back().get();
        return lights.back().get();
    }
    void removeLight(LightSource* light) override
    {
        // The light is not deleted here, so pointers to it remain valid for comparison until the
        // world goes.
        removedLights.insert(light);
        std::erase_if(itemLights, [light](const auto& entry) { return entry.second == light; });
    }
    // The light on the item, as the game's world finds it; none for an item without one.
    LightSource* findItemLight(Item* item) override
    {
        const auto it = itemLights.find(item);
        return it == itemLights.end() ? nullptr : it->second;
    }
    void playTemplate(int t, int, bool, std::int32_t& key) override
    {
        // Keys start at 1 and go to the caller for a later stopSample(). playItemSound() logs to
        // the same list but gives no key.
        sounds.push_back(t);
        key = ++lastKey;
    }
    void playItemSound(Item*, int t, int, bool) override { sounds.push_back(t); }
    void stopSample(std::int32_t key) override { stoppedKeys.push_back(key); }
    // n is not checked and must be 0 to 7.
    ScreenOverlay* overlay(int n) override { return &overlays[static_cast<std::size_t>(n)]; }
    Vector3 cameraPosition() override { return camera; }
    void startTremor(float a, float b, int steps) override { tremors.push_back({a, b, static_cast<float>(steps)}); }
    void requestScreenshot() override { ++screenshots; }
    int soundTemplate(const char* name) override
    {
        auto it = templates.find(name);
        return it == templates.end() ? 9999 : it->second;
    }
    bool soundCategory(const char* name, std::uint8_t& out) override
    {
        auto it = categories.find(name);
        // out is left as it was when the name is unknown.
        if (it == categories.end())
            return false;
        out = it->second;
        return true;
    }
    std::int32_t registryNumber(RegistryName name) override
    {
        // A name that tests false is treated like an unregistered one, and its text is not looked
        // up.
        auto it = name ? registry.find(name.text()) : registry.end();
        return it == registry.end() ? 0 : it->second;
    }
    // The pointer is valid only until languageName is changed.
    const char* language() override { return languageName.c_str(); }

    MapHandleStore store{1};
    std::deque<std::array<std::uint8_t, 32>> records;
    std::vector<ItemHandle> handles;
    std::map<Item*, Vector3> positions;
    std::map<Item*, Vector3> scales;
    std::map<Item*, Vector3> tints;
    std::map<Item*, float> heights;
    std::map<Item*, float> radii;
    std::map<Item*, float> yaws;
    std::map<std::pair<Item*, int>, Vector3> attachPoints;
    std::map<Item*, Vector3> models;
    std::map<std::pair<Item*, int>, std::int32_t> properties;
    std::map<std::pair<Item*, std::int32_t>, Vector3> bones;
    // Maps an item and node number to the bone the node hangs on.
    std::map<std::pair<Item*, int>, std::int32_t> hung;
    std::map<int, Vector3> nodeScales;
    std::map<int, int> nodeAlphas;
    std::set<int> missingMeshes;
    std::set<Item*> invisible;
    std::vector<std::unique_ptr<LightSource>> lights;
    std::set<LightSource*> removedLights;
    std::map<Item*, LightSource*> itemLights;
    std::vector<int> sounds;
    std::vector<std::int32_t> stoppedKeys;
    std::vector<int> animations;
    std::vector<std::pair<int, int>> damage;
    std::vector<std::array<float, 3>> tremors;
    std::array<ScreenOverlay, 8> overlays;
    std::vector<int> createdTypes;
    // Filled together with createdTypes, so equal indices belong to the same createItem() call.
    std::vector<std::uint32_t> createFlags;
    std::map<std::string, int> templates;
    std::map<std::string, std::uint8_t> categories;
    std::map<std::string, std::int32_t> registry;
    std::string languageName = "En";
    Vector3 camera;
    std::optional<Vector3> sweepStop;
    std::uint32_t step = 0;
    std::int32_t ground = 0;
    std::int32_t water = 0;
    int created = 0;
    int destroyed = 0;
    int moves = 0;
    int screenshots = 0;
    int nextNode = 1;
    std::int32_t lastKey = 0;
    bool refuseItems = false;
    bool blockSlides = false;

private:
    // Whatever was installed before this world; the destructor puts it back.
    PoofWorld* previousWorld_ = nullptr;
};
