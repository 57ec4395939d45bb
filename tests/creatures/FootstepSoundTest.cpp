// Footfalls: the surface names resolve in the sample sound archives, and a walker's footfall plays
// the footstep template's category of the ground under it.

#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/SoundWorld.h"
#include "audio/archives/SoundDatabase.h"
#include "creatures/FootstepSound.h"
#include "tests/support/NullSoundWorld.h"
#include "tests/support/SoundFolder.h"
#include "tests/support/TerrainWriter.h"
#include "tests/support/TestPaths.h"
#include "tests/world/FastAreaWorld.h"
#include "tools/SampleSounds.h"
#include "tools/SoundDataWriter.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "world/Item.h"
#include "world/ItemBodyOps.h"
#include "world/fastarea/FastAreaEntry.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace footstepsoundtest {

// Opens generated sample archives as the global sound database and drives the footstep code
// against a real SoundManager, with this stub answering the manager's questions about the world.
// The load tests need only the database; the fixture adds a small map, makes its item store the
// current one and installs the stub before the manager is built. A test places a walker, calls
// playFootstepSound and then reads the manager's associations to learn which sound was started.
// The database, soundWorld, soundSettings and the current item store are globals, so the tests
// close or reset them when they finish.
class QuietWorld : public NullSoundWorld {
public:
    bool avatarHead(Vector3* p) override
    {
        *p = Vector3();
        return true;
    }
    bool camera(Vector3* p, Vector3* d, Quaternion* q) override
    {
        *p = Vector3();
        *d = Vector3(0, 1, 0);
        *q = Quaternion();
        return true;
    }
    // Puts the item 100 units along x from the avatar and the camera, which both sit at the
    // origin, wherever it stands on the map. A handle that no longer resolves makes the query
    // fail.
    bool itemHead(const ItemHandle& item, Vector3* p, Vector3* f) override
    {
        *p = Vector3(100, 0, 0);
        *f = Vector3(0, 1, 0);
        return item.get() != nullptr;
    }
    int itemType(const ItemHandle& item) override { return item.get() ? item.get()->type() : -1; }
    std::uint32_t itemFlags(const ItemHandle& item) override { return item.get() ? 0x10u : 0u; }
    void markItemHasSounds(const ItemHandle&) override {}
};

// Builds the archives from the JSON in the source tree, then opens the database on them. False
// means that either the writing or the opening failed; after a success the caller has to close the
// database.
bool openSampleSounds(const testsupport::TempDir& dir)
{
    std::ifstream in(std::string(Q7_SOURCE_DIR) + "/data/sample-sounds.json");
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::create_directories(dir.file("sound"));
    std::string error;
    if (!samplesounds::write(text.str(), dir.path(), error))
        return false;
    // The writer gets the parent folder while the database reads from its sound subfolder, and
    // speech and music are named by full path instead of being found through soundFolder.
    SoundDatabaseConfig config;
    config.soundFolder = dir.file("sound");
    config.speechPath = dir.file("sound/speech.flx");
    config.musicPath = dir.file("sound/music.flx");
    return openSoundDatabase(config);
}

// Reads the table that loadFootstepSounds fills, so it is only useful after a load. An unknown
// name gives 0, an id the load test rules out for every row.
std::uint8_t categoryOf(const char* name)
{
    for (const FootfallSurface& row : footfallSurfaces)
        if (std::strcmp(row.name, name) == 0)
            return row.categoryId;
    return 0;
}

TEST(FootstepSoundLoad, EverySurfaceAndBothTemplatesResolveInTheSampleSounds)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(openSampleSounds(dir));
    ASSERT_TRUE(loadFootstepSounds());
    for (const FootfallSurface& row : footfallSurfaces)
        EXPECT_NE(row.categoryId, 0) << row.name;
    // The last test of the file gets the answers 11 and 12 for an item and a blood splat underfoot
    // and expects the same rock category for both.
    EXPECT_EQ(footfallSurfaces[11].categoryId, footfallSurfaces[12].categoryId);
    // The echo test tells the templates apart by id alone, so with equal ids it would pass
    // whichever one was used.
    EXPECT_NE(footstepSounds.echoTemplate, footstepSounds.footstepsTemplate);
    closeSoundDatabase();
}

TEST(FootstepSoundLoad, AMissingNameFailsTheLoad)
{
    testsupport::TempDir dir;
    SfxCategoryRecord burned;
    burned.id = 3;
    std::strcpy(burned.name, "Footfall - Burned");
    // The record's id, 3, is also its entry index, and a size of 4 leaves room for entries 0 to 3.
    testsupport::ArchiveWriter categories(4);
    categories.entry(3, sounddata::categoryBytes(burned));
    ASSERT_TRUE(categories.writeTo(dir.file("sfxcat.flx")));
    ASSERT_TRUE(testsupport::openSoundFolder(dir, {"sfx.flx", "music.flx", "speech.flx", "sfxtmpl.flx",
                                                   "sfxassoc.flx", "sfxenv.flx"}));
    EXPECT_FALSE(loadFootstepSounds());
    // Row 0 holds the id it found although the load as a whole failed, so a failed load can leave
    // the table partly filled.
    EXPECT_EQ(footfallSurfaces[0].categoryId, 3);
    closeSoundDatabase();
}

TEST(FootstepSoundLoad, TexturesWithoutAFootfallAreSilent)
{
    // The values -1, 58 and 1000 lie outside the textures that have a surface here, the highest
    // being 57, and must answer -1 like the silent ones.
    for (int texture : {0, 29, 32, 34, 35, 39, 41, 42, 45, 47, 49, 52, -1, 58, 1000})
        EXPECT_EQ(tileSurface(texture), -1) << texture;
    // The answer is a row of footfallSurfaces, and textures can share one: 1 and 57 both give row
    // 2, grass.
    EXPECT_EQ(tileSurface(1), 2);
    EXPECT_EQ(tileSurface(3), 9);
    EXPECT_EQ(tileSurface(31), 10);
    EXPECT_EQ(tileSurface(57), 2);
}

// A walker on a flat map whose tiles carry chosen textures, heard through a null sound device.
class FootstepSoundTest : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openSampleSounds(soundDir));
        ASSERT_TRUE(loadFootstepSounds());
        TerrainDataWriter terrain = testsupport::TerrainWriter::fromHeights(16, 16, [](int, int) { return 0; });
        // Textures are set by tile index, while walkers are placed in world units: x 150, 300 and
        // 450 at y 150 fall on these three tiles in turn.
        terrain.setTexture(1, 1, 1, 0);   // grass
        terrain.setTexture(2, 1, 9, 0);   // rock
        terrain.setTexture(3, 1, 0, 0);   // no footfall
        buildWorld({FirstMap}, 16, &terrain);
        // A failed ASSERT inside buildWorld returns only from that helper, so it has to be checked
        // here before maps is used.
        ASSERT_FALSE(HasFatalFailure());
        ItemHandleTable::init();
        currentItemStore = maps[FirstMap]->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        soundSettings = SoundSettings{};
        soundSettings.loopbackRate = 22050;
        soundWorld = &world;
        manager = std::make_unique<SoundManager>(5, 5, 1, 100, 1000, 4, 10);
        ASSERT_TRUE(manager->init(nullptr));
    }

    // Undoes the setup from the inside out: the handle goes while its store is alive, the manager
    // while the stub and database are still in place, and the store pointers are cleared before
    // the world they point into is torn down.
    void TearDown() override
    {
        walker.release();
        manager.reset();
        soundWorld = nullptr;
        soundSettings = SoundSettings{};
        closeSoundDatabase();
        ItemHandleTable::setCurrentStore(nullptr);
        currentItemStore = nullptr;
        tearDownWorld();
    }

    // Makes a fresh item for each call, so that heard() looks for the new walker's index and not
    // for a sound the previous case started.
    void placeWalker(std::int32_t x, std::int32_t y)
    {
        walker.release();
        MapItemStore& store = *maps[FirstMap]->itemStore();
        Item* item = store.createItem(PlainA, 7, x, y, 0, 0) ? store.placeItem(x, y, 0, nullptr) : nullptr;
        ASSERT_NE(item, nullptr);
        walker = item;
    }

    // The one-shot sound the walker's association plays: template and category, or -1s.
    std::pair<int, int> heard() const
    {
        for (const auto& association : manager->associations())
            if (association->item.getIndex() == walker.getIndex() && association->oneShot)
                return {association->oneShotTemplateId, association->category};
        return {-1, -1};
    }

    // Declared before the manager and the walker, so it is destroyed after them and the archive
    // folder outlasts both.
    testsupport::TempDir soundDir;
    QuietWorld world;
    std::unique_ptr<SoundManager> manager;
    ItemHandle walker;
};

TEST_F(FootstepSoundTest, TheGroundUnderTheWalkerChoosesTheCategory)
{
    // A forced value of -1 leaves the choice to the ground. The last row shows that forcing cannot
    // give a silent tile a sound: at x 450 the texture is 0, so even with row 9 forced the answer
    // is -1 and nothing plays.
    const struct {
        std::int32_t x;
        int forced;
        int answer;
        const char* category;  // null: nothing plays
    } cases[] = {
        {150, -1, 2, "Footfall - Grass"},
        {300, -1, 6, "Footfall - Rock"},
        {300, 9, 6, "Footfall - Water"},  // a forced row picks the sound, the ground stays the answer
        {450, -1, -1, nullptr},
        {450, 9, -1, nullptr},
    };
    for (const auto& c : cases) {
        placeWalker(c.x, 150);
        EXPECT_EQ(playFootstepSound(c.forced, walker), c.answer) << c.x << " " << c.forced;
        const auto [templateId, category] = heard();
        if (c.category) {
            EXPECT_EQ(templateId, footstepSounds.footstepsTemplate) << c.x;
            EXPECT_EQ(category, categoryOf(c.category)) << c.x;
            EXPECT_EQ(manager->getItemSoundStatus(walker), SoundBuffer::Playing) << c.x;
        } else {
            EXPECT_EQ(templateId, -1) << c.x;
        }
    }
}

TEST_F(FootstepSoundTest, AnEchoingMapUsesTheEchoTemplateAndAGoneWalkerNothing)
{
    // Bit 0x1 of the map's flags selects the echo template. Only the template changes, so grass
    // still answers 2.
    maps[FirstMap]->flags |= 0x1;
    placeWalker(150, 150);
    EXPECT_EQ(playFootstepSound(-1, walker), 2);
    EXPECT_EQ(heard().first, footstepSounds.echoTemplate);
    EXPECT_EQ(playFootstepSound(-1, ItemHandle()), -1);
}

} // namespace footstepsoundtest

namespace footstepsoundtest {

// The probe lambda below captures nothing, so it takes its answer from here and reports the depth
// it was asked for in probedDepth.
Item* supportBelow = nullptr;
float probedDepth = 0.0f;

// A walker standing on an item: the item's own "Stepped On" sound, else the rock footfall; the
// answer tells a blood splat (12) from any other item (11).
TEST_F(FootstepSoundTest, AnItemUnderfootPlaysTheRockFootfallAndTellsBloodApart)
{
    FastArea area;
    WorldView view;
    view.setCameraMode(0);
    placeWalker(150, 150);
    view.setCameraTarget(150.0f, 150.0f, 0.0f);
    // Updating the area around the walker gives it a fast area entry, whose element is then fitted
    // with an item and a body for the probe.
    area.update(&view, maps[FirstMap].get(), true, true);
    FastAreaEntry* entry = maps[FirstMap]->itemStore()->getFastAreaEntry(walker.get());
    ASSERT_NE(entry, nullptr);
    if (!entry->element)
        entry->element = new Element;
    entry->element->item = walker.get();
    int body = 0;
    // The replaced probe ignores its body argument, so the address of a local serves as a non-null
    // body. It must be cleared again before this function returns.
    entry->element->collisionBody = &body;
    ItemBodyOps& ops = ItemBodyOps::get();
    // ItemBodyOps is shared by the whole process, so the old probe is kept and put back after the
    // loop.
    const auto previousProbe = ops.probeBelow;
    ops.probeBelow = [](void*, float depth) {
        probedDepth = depth;
        return supportBelow;
    };
    MapItemStore& store = *maps[FirstMap]->itemStore();
    const struct {
        std::uint16_t type;
        int answer;
    } cases[] = {{PlainB, 11}, {1322, 12}, {1325, 12}};
    for (const auto& c : cases) {
        // The item need not lie under the walker, because the replaced probe returns it whatever
        // the position.
        supportBelow = store.createItem(c.type, 7, 160, 160, 0, 0) ? store.placeItem(160, 160, 0, nullptr) : nullptr;
        ASSERT_NE(supportBelow, nullptr);
        // Row 9 would play water on plain ground, as the earlier test shows; with an item
        // underfoot it affects neither the answer nor the sound.
        EXPECT_EQ(playFootstepSound(9, walker), c.answer) << c.type;
        EXPECT_FLOAT_EQ(probedDepth, 5.0f);
        EXPECT_EQ(heard(), std::make_pair(footstepSounds.footstepsTemplate, static_cast<int>(categoryOf("Footfall - Rock"))))
            << "a forced surface does not change an item's sound";
    }
    ops.probeBelow = previousProbe;
    supportBelow = nullptr;
    entry->element->collisionBody = nullptr;
}

} // namespace footstepsoundtest
