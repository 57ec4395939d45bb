#include "tests/shell/SaveGameFixture.h"
#include "tests/support/TestPaths.h"

using namespace savetest;

namespace {

constexpr int Crate = 700;

// A clip with a conversation gesture's callback (index 18) and another one, played on the avatar's
// animation controller (one of the test's own when its Element has none) while a save or a load runs.
struct GestureProbe {
    static constexpr std::int32_t Gesture = 18;
    static constexpr std::int32_t Other = 27;
    static inline std::unique_ptr<QOAnimCon> controller;
    static inline std::int32_t clip = -1;
    // The callback indexes of the lower primary state, at the save and at the load.
    static inline std::vector<std::int32_t> atSave;
    static inline std::vector<std::int32_t> atLoad;

    static Element* avatarElement()
    {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        return Item::isLive(avatar) ? avatar->getElement() : nullptr;
    }
    // Plays the clip on the Element's own controller, or on the probe's when it has none.
    static bool bind()
    {
        Element* element = avatarElement();
        if (!element) {
            ADD_FAILURE() << "the avatar has no Element";
            return false;
        }
        if (!element->animController) {
            setProcessRegistrationEnabled(false);
            controller = std::make_unique<QOAnimCon>();
            setProcessRegistrationEnabled(true);
            element->animController = controller.get();
        }
        AnimRequest request;
        request.animationId = clip;
        request.callbacks[CallbackContact] = {Other, 1, 2};
        request.callbacks[CallbackEvent] = {Gesture, 3, 4};
        if (!element->animController->playAnimation(request)) {
            ADD_FAILURE() << "clip " << clip << " does not play";
            return false;
        }
        return true;
    }
    // Records the indexes and lets the probe's controller go.
    static void unbind(std::vector<std::int32_t>& into)
    {
        if (Element* element = avatarElement(); element && element->animController) {
            for (const auto& callback : element->animController->state(QOAnimCon::PrimaryLower).callbacks)
                into.push_back(callback.index);
            if (element->animController == controller.get())
                element->animController = nullptr;
        }
        controller.reset();
    }
};

TEST_F(SaveGameTest, AQuickLoadFindsTheNpcsItemsAndBringsBackArmourSpellsTheBarAndBookPlaces)
{
    // The sample humanoid's clips, so that the probe's controller can play.
    SkeletonSource humanoid;
    std::string error;
    ASSERT_TRUE(humanoid.parseFile(SAMPLE_HUMANOID_SOURCE, error)) << error;
    ASSERT_TRUE(humanoid.writeAnimations(game_.path(), error)) << error;
    ASSERT_FALSE(humanoid.clips.empty());
    GestureProbe::clip = humanoid.clips.front().animationId;
    ASSERT_TRUE(writeAvatarAppearance(game_.path()));
    GestureProbe::atSave.clear();
    GestureProbe::atLoad.clear();
    // The probe is bound before the hints' block is read (after the NPCs were bound) and read back
    // with the journal's (after the gestures were cleared), and at a save read with the hints'.
    SaveBlocks blocks = SaveBlocks::game();
    blocks.hints.save = [] { GestureProbe::unbind(GestureProbe::atSave); };
    blocks.hints.load = [] { return GestureProbe::bind(); };
    blocks.journalNotes.load = [] {
        GestureProbe::unbind(GestureProbe::atLoad);
        return SaveBlocks::game().journalNotes.load();
    };
    // The crates whose rigid bodies the physics block brought back, counted as it is read: the
    // flight ends a moment later, sooner on a busy machine's long frames.
    static int cratesLoaded = 0;
    cratesLoaded = 0;
    blocks.physics.load = [] {
        const bool loaded = SaveBlocks::game().physics.load();
        for (std::size_t b = 0; b < globalPhysics->bodyCount(); ++b)
            if (Item* item = globalPhysics->body(b)->item.get(); item && item->type() == Crate)
                ++cratesLoaded;
        return loaded;
    };
    const SaveBlocks previous = setSaveBlocks(blocks);

    const WorldPoint avatarAt{6200, 10100, 1942};
    const WorldPoint npcAt{6400, 10200, 1942};
    constexpr int Npc = 200;
    bool bound = false;
    Item* avatarLoaded = nullptr;
    Item* npcLoaded = nullptr;
    int npcType = -1;
    WorldPoint npcPlace;
    bool knowsSpell = false;
    int circle = -1;
    bool barKept = false;
    const WorldPoint crateAt{6300, 10000, 2400};
    std::size_t bodiesSaved = 0;
    bool launched = false;
    ItemHandle crate;
    runGame([&](int frame) {
        MapItemStore* store = gameApp->currentMap->itemStore();
        switch (frame) {
        case 1: {
            store->savePools(false);
            // The avatar the game made as it started, or one made here.
            if (!npcData->liveItem(0)) {
                store->createItem(0, 0, avatarAt.x, avatarAt.y, 0, 0);
                npcData->setLiveItem(0, store->placeItem(avatarAt.x, avatarAt.y, avatarAt.z, nullptr));
            }
            store->createItem(Npc, 0, npcAt.x, npcAt.y, 0, 0);
            store->placeItem(npcAt.x, npcAt.y, npcAt.z, nullptr);
            store->createItem(Crate, 0, crateAt.x, crateAt.y, 0, Item::flagSolid);
            crate = ItemHandle(store->placeItem(crateAt.x, crateAt.y, crateAt.z, nullptr));
            wornArmourSets = {0, 4, 0, 0, 4, 0};
            npcTable[0].learnSpell(20);
            npcTable[0].setHighestSpellCircle(5);
            bookPlaces.reset();
            bookPlaces.rememberedPage[300] = 6;
            bookPlaces.rememberedSection = {2, 5};
            bookPlaces.diaryDay = 9;
            if (InterfaceBar* bar = gameViewGump()->interfaceBar) {
                bar->setAvailable(InterfaceBar::Journal, true);
                bar->setMode(1);
            }
            return true;
        }
        case 2:
            // A crate in flight: its rigid body travels in the physics block.
            launched = store->setItemVelocity(crate.get(), Vector3(0.0f, 0.0f, 40.0f), Vector3());
            bodiesSaved = globalPhysics->bodyCount();
            crate.release();
            bound = GestureProbe::bind();
            // Saved at once, while the crate is surely in flight.
            SaveGameManager::requestQuickSave(0, 0x20);
            SaveGameManager::serveRequests();
            return true;
        case 3:
            // Changes the load must undo; the NPCs lose their items as a load begins.
            npcData->setLiveItem(Npc, nullptr);
            wornArmourSets.fill(0);
            npcTable[0].setHighestSpellCircle(7);
            bookPlaces.reset();
            SaveGameManager::requestQuickLoad(0, 0x20);
            return true;
        default:
            avatarLoaded = npcData->liveItem(0);
            npcLoaded = npcData->liveItem(Npc);
            if (npcLoaded) {
                npcType = npcLoaded->type();
                npcPlace = npcLoaded->getWorldPosition();
            }
            if (const InterfaceBar* bar = gameViewGump()->interfaceBar)
                barKept = bar->isAvailable(InterfaceBar::Journal) && bar->getMode() == 1;
            knowsSpell = npcTable[0].knowsSpell(20);
            circle = npcTable[0].highestSpellCircle();
            npcData->setLiveItem(0, nullptr);
            return false;
        }
    });
    setSaveBlocks(previous);
    EXPECT_TRUE(fatals().empty());
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_TRUE(bound);
    ASSERT_NE(avatarLoaded, nullptr);
    ASSERT_NE(npcLoaded, nullptr);
    EXPECT_EQ(npcType, Npc);
    EXPECT_EQ(npcPlace.x, npcAt.x);
    EXPECT_EQ(npcPlace.y, npcAt.y);
    EXPECT_EQ(wornArmourSets, (std::array<int, ArmourPieces>{0, 4, 0, 0, 4, 0}));
    EXPECT_TRUE(knowsSpell);
    EXPECT_EQ(circle, 5);
    EXPECT_TRUE(barKept);
    EXPECT_TRUE(launched);
    EXPECT_GT(bodiesSaved, 0u);
    EXPECT_EQ(cratesLoaded, 1);
    EXPECT_EQ(bookPlaces.rememberedPage[300], 6);
    EXPECT_EQ(bookPlaces.rememberedSection, (std::array<std::int32_t, 2>{2, 5}));
    EXPECT_EQ(bookPlaces.diaryDay, 9);
    // The conversation gesture's callback is gone from the avatar's controller at the save and
    // after the load; the other stays.
    EXPECT_EQ(GestureProbe::atSave, (std::vector<std::int32_t>{GestureProbe::Other, 0, 0, 0}));
    EXPECT_EQ(GestureProbe::atLoad, (std::vector<std::int32_t>{GestureProbe::Other, 0, 0, 0}));
    wornArmourSets.fill(0);
    bookPlaces.reset();
}

} // namespace
