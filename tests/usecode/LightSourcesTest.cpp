// The light family: using, signalling and damaging lights (type, lit flag, point light, flames,
// sounds, trigger scripts), the Torch's burn-down, flare and night switching, and its record.

#include "TriggerFixture.h"

#include "effects/WorldEffects.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/LightManager.h"
#include "talk/GlobalFlags.h"
#include "usecode/Flames.h"
#include "usecode/ItemLights.h"
#include "usecode/LightSources.h"
#include "usecode/Torch.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/Type.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int litFlag = 1;    // story flag trigger script 0 raises
constexpr int dousedFlag = 2; // story flag trigger script 1 raises
constexpr int templateId = 7;
constexpr int lightCategory = 30;
constexpr int douseCategory = 31;
constexpr int flameAppearance = 60;

// The Torch reads its time through testClock, so a test decides how much of it passes. The clock
// is set as a plain function, hence the global, which the fixture puts back to 100000 for each
// test.
std::uint32_t clockMs = 100000;
std::uint32_t testClock()
{
    return clockMs;
}

// Puts the listed types under lights::rootType, so they run the same handlers and differ by their
// rows. The table is indexed by type, so its size must stay above the highest one, 5478.
std::vector<int> lightTypes()
{
    std::vector<int> bases(5500);
    std::iota(bases.begin(), bases.end(), 0);
    for (int t : {574, 575, 863, 864, 951, 861, 866, 868, 1645, 3638, 3639, 4688, 4744, 4509, 4743, 5478, 2912, 749, 1525, 3143})
        bases[static_cast<std::size_t>(t)] = lights::rootType;
    return bases;
}

// Spells a sound the way the fake world records it, so a comparison covers the template, the
// category and the type the item had when it sounded.
std::string lightSound(int category, int type)
{
    return "template " + std::to_string(templateId) + " category " + std::to_string(category) + " on "
           + std::to_string(type);
}

class LightSourcesTest : public TriggerFixture {
protected:
    LightSourcesTest() : TriggerFixture(lightTypes())
    {
        handlers = buildUsecodeTables();
        // Script 1 raises litFlag and script 2 dousedFlag. The shift binds before the |, so the
        // flag's number sits in the low bits and its value, 1, starts at bit 9.
        startSystem({{1, {cmd(13, 0, 0, litFlag | 1 << 9)}}, {2, {cmd(13, 0, 0, dousedFlag | 1 << 9)}}});
        manager = FakeUsecodeWorld::makeLightManager();
        world.soundIds = {{"Torch", templateId}, {"Reserved 0", lightCategory}, {"Reserved 1", douseCategory}};
        // Type 4875 gets the one appearance the fake world has a model for. Each request for it
        // makes a new Element with just a root node.
        Type::get(4875)->defaultAppearance = flameAppearance;
        world.models = [](int appearance) -> Element* {
            if (appearance != flameAppearance)
                return nullptr;
            auto* flame = new Element;
            flame->setRoot(std::make_unique<ElementInstance>());
            return flame;
        };
        // The sound ids are looked up on first use and then remembered, so those of an earlier
        // test have to be forgotten before the names set above count.
        resetLightSounds();
        Torch::setClock(testClock);
        clockMs = 100000;
    }
    // This body runs before the members are destroyed, and it has to: the processes end while
    // their items and models still exist, and the item lights are cleared while their manager
    // does. Clock and sounds are global and would otherwise carry over into the next test.
    ~LightSourcesTest() override
    {
        killAllProcesses();
        initProcessTable();
        ItemLights::clear();
        Torch::setClock(nullptr);
        resetLightSounds();
    }

    // A light with trigger scripts 0 and 1, a model with a root node, entered into the fast area.
    Item* light(int type, bool lit, std::int32_t burnLeft = 20, std::uint32_t flags = Item::flagShown)
    {
        Item* item = itemWithScript(type, 5, 0, 1, {1000, 2000, 100});
        itemWithScriptSecond(item);
        item->setFlags(flags | (lit ? lights::flagLit : 0u));
        // Set before the event below, because the Torch takes its burn count from the item when
        // the light enters.
        world.setProperty(item, lights::propertyBurnLeft, burnLeft);
        auto model = std::make_unique<Element>();
        model->setRoot(std::make_unique<ElementInstance>());
        world.elements[item] = model.get();
        models.push_back(std::move(model));
        // A contained light is not sent into the fast area, so it starts without a point light and
        // without a Torch.
        if (flags & Item::flagShown)
            sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 1, 0);
        // Entering may already have left sounds or raised flags; they are dropped so that a test
        // sees just what its own events cause.
        world.sounds.clear();
        GlobalFlags::clear();
        return item;
    }
    void itemWithScriptSecond(Item* item)
    {
        // Property 62 holds two script ids, the first in the low 16 bits and the second in the
        // high 16. The first is kept and 2 goes above it.
        const auto ids = static_cast<std::uint32_t>(world.getProperty(item, 62));
        world.setProperty(item, 62, static_cast<std::int32_t>((ids & 0xFFFFu) | 2u << 16));
    }
    // Node flames hang on the item's model under one common name, so counting that name tells
    // whether they were attached and taken off again.
    int flames(const Item* item)
    {
        int n = 0;
        world.elements[item]->forEachNode([&](const ElementInstance& node) { n += node.nameId == flameNodeName; });
        return n;
    }
    // Half-second steps of the item's Torch.
    void steps(int n)
    {
        // The clock moves before each frame, so every frame finds exactly one step due.
        for (int i = 0; i < n; ++i) {
            clockMs += Torch::stepMs;
            runProcesses();
        }
    }

    std::vector<UsecodeHandler> handlers;
    std::unique_ptr<LightManager> manager;
    std::vector<std::unique_ptr<Element>> models;
};

TEST_F(LightSourcesTest, UseSignalsAndDamageSwitchLightsByTheirRows)
{
    enum How { Use, Signal, Damage };
    struct Case {
        const char* what;
        int type;
        bool lit;
        std::int32_t burnLeft;
        How how;
        std::int32_t number; // signal code or damage bits
        int type2;
        bool lit2;
        int red, green, blue; // -1: no light
        float radius;
        float flicker;
        std::vector<std::string> sounds;
        int trigger; // story flag raised, 0 none
    };
    // Using a lamp switches it, while using a torch just runs its first script. A burnt-out torch
    // makes the lighting sound but stays dark and raises no flag. The sounds name the type after
    // the switch, 575 for a 574 that is lit, so the type has to change before the sound is played.
    const Case cases[] = {
        {"dark lamp used", 574, false, 20, Use, 0, 575, true, 255, 180, 90, 400, 0, {lightSound(lightCategory, 575)}, litFlag},
        {"lit lamp used", 575, true, 20, Use, 0, 574, false, -1, 0, 0, 0, 0, {lightSound(douseCategory, 574)}, dousedFlag},
        {"dark torch used: script 0", 576, false, 20, Use, 0, 576, false, -1, 0, 0, 0, 0, {}, litFlag},
        {"code 0 lights a torch", 576, false, 20, Signal, 0, 576, true, 255, 240, 90, 400, 0.4f,
         {lightSound(lightCategory, 576)}, litFlag},
        {"code 1 douses", 576, true, 20, Signal, 1, 576, false, -1, 0, 0, 0, 0, {lightSound(douseCategory, 576)}, dousedFlag},
        {"code 1 on a dark one", 576, false, 20, Signal, 1, 576, false, -1, 0, 0, 0, 0, {}, 0},
        {"code 2 lights", 951, false, 20, Signal, 2, 951, true, 255, 240, 90, 400, 0.4f, {lightSound(lightCategory, 951)}, litFlag},
        {"burnt out: code 0 sounds, stays dark", 576, false, 0, Signal, 0, 576, false, -1, 0, 0, 0, 0,
         {lightSound(lightCategory, 576)}, 0},
        {"burnt out: code 2 sounds, stays dark", 576, false, 0, Signal, 2, 576, false, -1, 0, 0, 0, 0,
         {lightSound(lightCategory, 576)}, 0},
        {"code 4 on a lamp does nothing", 575, true, 20, Signal, 4, 575, true, 255, 180, 90, 400, 0, {}, 0},
        {"code 8 burns out", 576, true, 20, Signal, 8, 576, false, -1, 0, 0, 0, 0, {lightSound(douseCategory, 576)}, dousedFlag},
        {"code 16 refills only", 576, false, 0, Signal, 16, 576, false, -1, 0, 0, 0, 0, {}, 0},
        {"unknown code", 576, true, 20, Signal, 3, 576, true, 255, 240, 90, 400, 0.4f, {}, 0},
        {"fire lights", 574, false, 20, Damage, 0x40, 575, true, 255, 180, 90, 400, 0, {lightSound(lightCategory, 575)}, litFlag},
        {"lightning lights", 3638, false, 20, Damage, 0x400, 3639, true, 255, 180, 90, 800, 0,
         {lightSound(lightCategory, 3639)}, litFlag},
        {"cold douses", 576, true, 20, Damage, 0x80, 576, false, -1, 0, 0, 0, 0, {lightSound(douseCategory, 576)}, dousedFlag},
        {"other damage", 576, true, 20, Damage, 0x1, 576, true, 255, 240, 90, 400, 0.4f, {}, 0},
        {"silent row", 4509, false, 20, Use, 0, 4743, true, 255, 240, 140, 400, 0, {}, litFlag},
        {"no light row", 5478, false, 20, Signal, 2, 5478, true, -1, 0, 0, 0, 0, {lightSound(lightCategory, 5478)}, litFlag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Item* item = light(c.type, c.lit, c.burnLeft);
        // A signal code travels in the event's first number, damage bits in the second.
        if (c.how == Use)
            sendUsecodeEvent(item, usecodeEvent::Use, nullptr, 0, 0);
        else if (c.how == Signal)
            sendUsecodeEvent(item, usecodeEvent::Trigger, nullptr, c.number, 0);
        else
            sendUsecodeEvent(item, usecodeEvent::Damage, nullptr, 0, c.number);
        EXPECT_EQ(item->type(), c.type2);
        EXPECT_EQ((item->flags() & lights::flagLit) != 0, c.lit2);
        const LightSource* point = ItemLights::find(item);
        if (c.red < 0) {
            EXPECT_EQ(point, nullptr);
        } else if (!point) {
            // Not fatal, so the checks below and the remaining rows still run.
            ADD_FAILURE() << "no point light";
        } else {
            EXPECT_EQ(point->getBaseColour()[0], c.red);
            EXPECT_EQ(point->getBaseColour()[1], c.green);
            EXPECT_EQ(point->getBaseColour()[2], c.blue);
            EXPECT_FLOAT_EQ(point->getRadius(), c.radius);
            EXPECT_FLOAT_EQ(point->getFlickerDepth(), c.flicker);
        }
        EXPECT_EQ(world.sounds, c.sounds);
        EXPECT_EQ(GlobalFlags::get(litFlag), c.trigger == litFlag);
        EXPECT_EQ(GlobalFlags::get(dousedFlag), c.trigger == dousedFlag);
        // The rows share one world and one place, so each item is sent out of the fast area, which
        // removes its light and its Torch, before the next one comes.
        sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 0, 0);
    }
}

TEST_F(LightSourcesTest, TorchLightsCarryOffsetFlickerAndFlames)
{
    Item* torch = light(576, true);
    const LightSource* point = ItemLights::find(torch);
    ASSERT_NE(point, nullptr);
    // The light sits 40 above the item, which stands at height 100.
    EXPECT_EQ(point->getPosition(), Vector3(1000, 2000, 140));
    EXPECT_EQ(point->getFlickerMode(), 1);
    EXPECT_FLOAT_EQ(point->getFlickerRate(), 12.0f);
    EXPECT_FLOAT_EQ(point->getFlickerTint(), 0.15f);
    EXPECT_EQ(point->flags & (LightSource::Animated | LightSource::ScaledReach),
              LightSource::Animated | LightSource::ScaledReach);
    EXPECT_EQ(flames(torch), 1);

    sendUsecodeEvent(torch, usecodeEvent::Trigger, nullptr, lights::signal::Douse, 0);
    EXPECT_EQ(flames(torch), 0);

    // Changed while the torch is dark: the property takes effect when lighting makes a new point
    // light.
    world.setProperty(torch, lights::propertyRadius, 120);
    sendUsecodeEvent(torch, usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
    ASSERT_NE(ItemLights::find(torch), nullptr);
    EXPECT_FLOAT_EQ(ItemLights::find(torch)->getRadius(), 120.0f) << "property 34 replaces the radius";

    // Leaving takes away the light, the flames and the process together, without a douse signal.
    sendUsecodeEvent(torch, usecodeEvent::FastArea, nullptr, 0, 0);
    EXPECT_EQ(ItemLights::find(torch), nullptr);
    EXPECT_EQ(flames(torch), 0);
    EXPECT_EQ(findTorch(torch), nullptr);
}

TEST_F(LightSourcesTest, ParticleFlamesTakeTheirSizeByType)
{
    world.poof = true;
    const struct {
        int type;
        float size, strength;
    } cases[] = {{749, 20.0f, 1.0f}, {1525, 20.0f, 1.0f}, {3143, 8.0f, 1.0f}};
    for (const auto& c : cases) {
        // The request count is kept outside the fixture and may already be above 0, so just the
        // difference is compared.
        const int before = worldEffectRequests();
        Item* item = light(c.type, false);
        sendUsecodeEvent(item, usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
        // Fatal, because without a new request the last one would describe an older light.
        ASSERT_EQ(worldEffectRequests(), before + 1) << c.type;
        const WorldEffectRequest& request = lastWorldEffectRequest();
        EXPECT_EQ(request.effect, 6);
        EXPECT_EQ(request.from, item);
        EXPECT_EQ(request.to, item);
        EXPECT_FLOAT_EQ(request.parameters[1], c.size);
        EXPECT_FLOAT_EQ(request.parameters[2], c.strength);
        EXPECT_EQ(flames(item), 0) << "no flame nodes";
    }
    world.poof = false;
    Item* nodes = light(749, false);
    const int before = worldEffectRequests();
    sendUsecodeEvent(nodes, usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
    EXPECT_EQ(worldEffectRequests(), before) << "without PoofFlames the flames are nodes";
}

TEST_F(LightSourcesTest, LightsInContainersChangeTypeOnly)
{
    // A contained light swaps its type and has the container refreshed, but gets no point light
    // and runs no trigger script.
    Item* lamp = light(574, false, 20, Item::flagContained);
    sendUsecodeEvent(lamp, usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
    EXPECT_EQ(lamp->type(), 575);
    EXPECT_EQ(ItemLights::find(lamp), nullptr);
    EXPECT_EQ(world.containerRefreshes, 1);
    EXPECT_EQ(GlobalFlags::get(litFlag), 0);
    sendUsecodeEvent(lamp, usecodeEvent::Trigger, nullptr, lights::signal::Douse, 0);
    EXPECT_EQ(lamp->type(), 574);
    EXPECT_EQ(world.containerRefreshes, 2);

    // A row whose lit and dark types are one keeps the item's own type.
    Item* fire = light(5478, false, 20, Item::flagContained);
    sendUsecodeEvent(fire, usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
    // Here the lit flag is all that changes. As the type stays the same there is nothing to
    // refresh, and the count below remains 2.
    EXPECT_TRUE(fire->flags() & lights::flagLit);
    EXPECT_EQ(fire->type(), 5478);
    sendUsecodeEvent(fire, usecodeEvent::Trigger, nullptr, lights::signal::Douse, 0);
    EXPECT_EQ(fire->type(), 5478);
    EXPECT_EQ(world.containerRefreshes, 2);
}

TEST_F(LightSourcesTest, BurnOutAndRefill)
{
    Item* torch = light(576, true, 1);
    // Two half-second steps use up the one second it was given.
    steps(2);
    EXPECT_FALSE(torch->flags() & lights::flagLit) << "burnt down";
    sendUsecodeEvent(torch, usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
    EXPECT_FALSE(torch->flags() & lights::flagLit) << "burnt out";
    // Refilling alone does not light the torch; the Light signal after it does, and that works now
    // because the burn count is back at 240.
    sendUsecodeEvent(torch, usecodeEvent::Trigger, nullptr, lights::signal::Refill, 0);
    sendUsecodeEvent(torch, usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
    EXPECT_TRUE(torch->flags() & lights::flagLit);
    EXPECT_EQ(getBurnLeft(torch), 240);
    steps(2);
    EXPECT_TRUE(torch->flags() & lights::flagLit) << "the refilled count reached the Torch";

    Item* lamp = light(575, true);
    // A lamp has no burn count to run out, so the BurnOut signal just puts it out.
    sendUsecodeEvent(lamp, usecodeEvent::Trigger, nullptr, lights::signal::BurnOut, 0);
    sendUsecodeEvent(lamp, usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
    EXPECT_EQ(lamp->type(), 575) << "a light that never burns out lights again at once";
}

TEST_F(LightSourcesTest, TorchBurnsDownDimsAndGoesOut)
{
    Item* torch = light(576, true, 20);
    ASSERT_NE(findTorch(torch), nullptr);
    // Down to 15 seconds the light keeps its full reach, then it shrinks towards 50. At step 20,
    // 10 seconds are left: the intensity is 10 / 15 and the radius 50 + 350 · 0.667 = 283.3.
    for (int step = 1; step <= 40; ++step) {
        SCOPED_TRACE(step);
        steps(1);
        const float left = 20.0f - 0.5f * static_cast<float>(step);
        if (step < 40) {
            ASSERT_TRUE(torch->flags() & lights::flagLit);
            const float intensity = left < 15.0f ? left / 15.0f : 1.0f;
            ASSERT_NE(ItemLights::find(torch), nullptr);
            EXPECT_NEAR(ItemLights::find(torch)->getRadius(), 50.0f + 350.0f * intensity, 0.01f);
            EXPECT_EQ(GlobalFlags::get(dousedFlag), 0);
        } else {
            EXPECT_FALSE(torch->flags() & lights::flagLit);
            EXPECT_EQ(ItemLights::find(torch), nullptr);
            EXPECT_EQ(GlobalFlags::get(dousedFlag), 1);
        }
        // The property holds whole seconds with the fraction cut off: the 19.5 left after the
        // first step read as 19.
        EXPECT_EQ(world.getProperty(torch, lights::propertyBurnLeft), static_cast<int>(left));
    }
}

TEST_F(LightSourcesTest, FlareLastsItsTimeAcrossASave)
{
    Item* torch = light(576, true, 200);
    steps(1);
    sendUsecodeEvent(torch, usecodeEvent::Trigger, nullptr, lights::signal::Flare, 0);
    const LightSource* flared = ItemLights::find(torch);
    ASSERT_NE(flared, nullptr);
    EXPECT_EQ(flared->getBaseColour()[0], 255);
    EXPECT_EQ(flared->getBaseColour()[1], 255);
    EXPECT_EQ(flared->getBaseColour()[2], 142);
    EXPECT_FLOAT_EQ(flared->getRadius(), 750.0f);
    world.elements[torch]->forEachNode([](const ElementInstance& node) {
        // Instance 0 is the model's root, which is passed over; the flame nodes are stretched to
        // twice their height.
        if (node.instance != 0) {
            EXPECT_FLOAT_EQ(node.getScale().z, 2.0f);
        }
    });

    // The record is taken 300 ms into the flare.
    clockMs += 300;
    Torch* running = findTorch(torch);
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*running);
    running->terminate();
    runProcesses(); // reaped: its slot is free for the load
    clockMs += 5000; // time passes outside play
    Torch* loaded = restored<Torch>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->flags() & Torch::flagFlaring, Torch::flagFlaring);
    // The record has to carry the flare's age, not the clock's reading: 5 seconds passed between
    // save and load, and the flare is still 300 ms old.
    EXPECT_EQ(clockMs - loaded->flareStart(), 300u);
    EXPECT_EQ(testsupport::savedProcess(*loaded), bytes) << "the record round-trips";

    // 300 + 450 is exactly 750 ms, and the flare still holds. It ends when its age exceeds 750,
    // one millisecond later.
    clockMs += 450;
    runProcesses();
    EXPECT_FLOAT_EQ(ItemLights::find(torch)->getRadius(), 750.0f) << "750 ms not yet over";
    clockMs += 1;
    runProcesses();
    EXPECT_FLOAT_EQ(ItemLights::find(torch)->getRadius(), 400.0f);

    Item* lamp = light(575, true);
    sendUsecodeEvent(lamp, usecodeEvent::Trigger, nullptr, lights::signal::Flare, 0);
    EXPECT_FLOAT_EQ(ItemLights::find(lamp)->getRadius(), 400.0f) << "a lamp does not flare";
}

TEST_F(LightSourcesTest, ALightDousedWhileItFlaresStaysDarkWhenTheFlareEnds)
{
    Item* torch = light(576, true, 200);
    steps(1);
    sendUsecodeEvent(torch, usecodeEvent::Trigger, nullptr, lights::signal::Flare, 0);
    sendUsecodeEvent(torch, usecodeEvent::Trigger, nullptr, lights::signal::Douse, 0);
    ASSERT_EQ(ItemLights::find(torch), nullptr);
    // These steps take a full second, past the flare's 750 ms. The end of a flare brings the
    // normal light back, as in the test above, and a torch that has been doused must be left out
    // of that.
    steps(2);
    EXPECT_FALSE(findTorch(torch)->flags() & Torch::flagFlaring) << "the flare is over";
    EXPECT_EQ(ItemLights::find(torch), nullptr) << "the doused torch shines again";
    EXPECT_EQ(flames(torch), 0);
}

TEST_F(LightSourcesTest, NightLightsFollowTheClockUnlessSwitchedByHand)
{
    // The world clock counts 540000 to the hour. The light is on at 17 o'clock and off at 8; the
    // exact hours of the change are not pinned down here.
    constexpr std::uint32_t hour = 540000;
    world.clock = 17 * hour;
    Item* night = light(3638, false);
    steps(1);
    EXPECT_EQ(night->type(), 3638) << "not on the first step";
    steps(1);
    EXPECT_EQ(night->type(), 3639);
    world.clock = 8 * hour;
    steps(1);
    EXPECT_EQ(night->type(), 3638);

    // By day a light that still followed the clock would be put out again; three steps are more
    // than the two it took to come on.
    world.clock = 12 * hour;
    sendUsecodeEvent(night, usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
    steps(3);
    EXPECT_EQ(night->type(), 3639) << "switched by hand";
}

TEST_F(LightSourcesTest, TheTorchRecordRoundTripsAndRefusesOtherVersions)
{
    Item* torch = light(576, true, 100);
    steps(3);
    // Time that no step has counted yet is left open at the save, so the record must also carry
    // how long ago the last step was.
    clockMs += 100;
    Torch* running = findTorch(torch);
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*running);
    running->terminate();
    runProcesses();
    Torch* loaded = restored<Torch>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->burnTime(), 240);
    // Three half seconds off 100. The full burn time stays 240, whatever is left of it.
    EXPECT_FLOAT_EQ(loaded->burnLeft(), 98.5f);
    EXPECT_EQ(loaded->lastTick(), clockMs - 100);
    EXPECT_EQ(testsupport::savedProcess(*loaded), bytes);
    loaded->terminate();
    runProcesses(); // its slot is free for the loads below

    std::vector<std::uint8_t> other = bytes;
    // The Torch's own part is the last 30 bytes of the record. It starts with the version, and the
    // burn count is a float 10 bytes in.
    const std::size_t layer = bytes.size() - 30;
    other[layer] = 1;
    EXPECT_EQ(restored<Torch>(other), nullptr);
    other = bytes;
    other.pop_back();
    EXPECT_EQ(restored<Torch>(other), nullptr);

    // A burn count that is no number of seconds a light can hold.
    for (const float left : {std::nanf(""), 1e9f, -100.0f}) {
        // Each round starts from the good record, so the burn count is the one thing wrong with
        // it.
        other = bytes;
        std::memcpy(&other[layer + 10], &left, sizeof left);
        Torch* taken = restored<Torch>(other);
        EXPECT_EQ(taken, nullptr) << left;
        // Should a bad record be taken after all, its process is removed, so the next load is not
        // refused merely because the slot is in use.
        if (taken) {
            taken->terminate();
            runProcesses();
        }
    }
}

TEST_F(LightSourcesTest, LightingARitualCandleAsksForTheRitualAtTheAltarNearby)
{
    // 40 units from the place where light() puts the candle; the second altar is 200 away.
    Item* altar = world.add(5318, {1040, 2000, 100});
    world.add(5318, {1200, 2000, 100}); // out of reach
    Item* candle = light(2912, false);
    sendUsecodeEvent(candle, usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
    EXPECT_TRUE(world.ritualAltars.empty()) << "no property 61";
    // Put out again, so that the next Light signal is once more a change from dark to lit.
    sendUsecodeEvent(candle, usecodeEvent::Trigger, nullptr, lights::signal::Douse, 0);
    world.setProperty(candle, lights::propertyRitual, 1);
    sendUsecodeEvent(candle, usecodeEvent::Trigger, nullptr, lights::signal::Light, 0);
    EXPECT_EQ(world.ritualAltars, std::vector<Item*>{altar});
}

TEST_F(LightSourcesTest, TheTickClockMayWrapAndAMissingTorchTemplateKeepsLightsSilent)
{
    clockMs = 0xFFFFFF00u; // about 250 ms before the clock wraps
    Item* torch = light(576, true, 20);
    // The first step carries the clock past zero to 244, and unsigned subtraction still gives 500
    // ms. Twelve steps burn 6 of the 20 seconds; the 14 left are below 15, where dimming starts,
    // so the radius is about 377.
    steps(12);
    EXPECT_TRUE(torch->flags() & lights::flagLit);
    EXPECT_EQ(world.getProperty(torch, lights::propertyBurnLeft), 14) << "one step each half second across the wrap";
    EXPECT_LT(ItemLights::find(torch)->getRadius(), 400.0f) << "dimming";

    // The ids are forgotten first, so the next light looks them up again and finds no template. It
    // must still switch its type, just without a sound.
    resetLightSounds();
    world.soundIds.erase("Torch");
    Item* lamp = light(574, false);
    sendUsecodeEvent(lamp, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(lamp->type(), 575);
    EXPECT_TRUE(world.sounds.empty());
}

TEST_F(LightSourcesTest, SendersReachTheLightsAroundAPoint)
{
    Item* near = light(575, true);
    Item* far = light(575, true);
    // light() puts every light in the same place, so this one is moved after it has entered; the
    // senders go by where an item is when they are called.
    world.state(far).position = WorldPoint(9000, 9000, 0);
    douseLightsNear(Vector3(1000, 2000, 100), 750.0f);
    EXPECT_EQ(near->type(), 574);
    EXPECT_EQ(far->type(), 575);
    lightLightsNear(Vector3(1000, 2000, 100), 750.0f);
    EXPECT_EQ(near->type(), 575);
}

} // namespace
