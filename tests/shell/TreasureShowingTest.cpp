// The treasure presentation in the game: the avatar's controller ability 0x4000 is off and the copy
// is on the weather's item list while it shows, and both are given back when it ends. (The test
// avatar is a cube without animations, so the showing animation itself is not seen here.)

#include "tests/shell/SaveGameFixture.h"

#include "effects/WeatherSystem.h"
#include "motion/movement/QOMovementCon.h"
#include "shell/GameTick.h"
#include "usecode/SpecialTreasureProcess.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"

using namespace savetest;

namespace {

constexpr int clayJug = 2060;
std::uint32_t showingClock = 0;
std::uint32_t readShowingClock()
{
    return showingClock;
}

TEST_F(SaveGameTest, TheTreasureShowingPausesIdleVariationsAndListsTheCopyWithTheWeatherUntilItEnds)
{
    ASSERT_TRUE(writeAvatarAppearance(game_.path()));
    // The NPC body types and a plain type for the treasure, so that its copy can be made.
    std::vector<Type> types(clayJug + 1);
    for (int n = 0; n < Type::npcTypeCount; ++n)
        types[static_cast<std::size_t>(n)].baseType = static_cast<std::uint16_t>(n);
    ASSERT_TRUE(TypeDataWriter::writeTypes(game_.file("static/types.dat"), types));
    showingClock = 1'000'000;
    GameTick::setTimeSources(readShowingClock, nullptr);
    QOAnimCon::setTickSource(readShowingClock);
    QOMovementCon::setTickSource(readShowingClock);
    SpecialTreasureProcess* process = nullptr;
    std::uint32_t abilitiesAfter = 0;
    std::uint32_t abilitiesShowing = 0;
    std::int32_t blockersShowing = -1;
    bool ended = false;
    auto controller = [] {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        return avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
    };
    runGame([&](int frame) {
        // Whole seconds a frame: the presentation's ten seconds pass within the frame limit.
        showingClock += 1000;
        MapItemStore* store = gameApp->currentMap->itemStore();
        if (frame == 1) {
            QOMovementCon* avatar = controller();
            if (!avatar) {
                ADD_FAILURE() << "the game made no avatar controller";
                return false;
            }
            store->createItem(clayJug, 0, 6300, 10300, 0, 0);
            process = new SpecialTreasureProcess(store->placeItem(6300, 10300, 1942, nullptr));
            return true;
        }
        bool running = false;
        for (Process* p = firstProcess(-1); p; p = nextProcess())
            running = running || p == process;
        if (!running) {
            ended = true;
            abilitiesAfter = controller() ? controller()->abilities() : 0;
            return false;
        }
        if (process->getStage() == 2 && blockersShowing < 0) {
            abilitiesShowing = controller()->abilities();
            blockersShowing = weatherSystem.blockerCount;
        }
        return true;
    });
    GameTick::setTimeSources(nullptr, nullptr);
    QOAnimCon::setTickSource(nullptr);
    QOMovementCon::setTickSource(nullptr);
    ASSERT_TRUE(ended) << "the presentation did not end within the frames";
    EXPECT_EQ(abilitiesShowing & 0x4000u, 0u);
    EXPECT_NE(abilitiesAfter & 0x4000u, 0u);
    EXPECT_EQ(blockersShowing, 1);
    EXPECT_EQ(weatherSystem.blockerCount, 0);
}

} // namespace
