// The game's answers to the light manager about items: a light rides only on a live item shown in
// the fast area, at its place and turned as it is; a drawn element names its item's type. Lights
// riding on items in the running game: each holds a counted reference on its item's handle row, so
// the row cannot be freed and handed to another item while the light follows it.

#include "shell/GameLightHooks.h"

#include "scene/LightManager.h"
#include "tests/shell/OneItemLightFixture.h"
#include "tests/support/LightHooksContract.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class GameLightHooksTest : public OneItemLightFixture {
protected:
    static LightSource::Params lamp()
    {
        LightSource::Params params;
        params.radius = 200.0f;
        return params;
    }
};

TEST_F(GameLightHooksTest, ALightRidesOnlyOnALiveShownItemAtItsPlaceAndTurn)
{
    item()->setType(3000);
    item()->setOrientation(Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), 1.0f));
    testsupport::expectLightHooksKeepTheirPromises(manager.itemHooks(), item(),
                                                   Vector3::fromPosition(item()->getWorldPosition()),
                                                   item()->getOrientation());
    // Without a map there is no water: the hook answers so rather than being left out.
    EXPECT_NE(manager.itemHooks().waterLevelAt, nullptr);
}

TEST_F(GameLightHooksTest, ARidingLightHoldsItsItemsRowUntilItLetsGo)
{
    const struct {
        const char* how;
        void (*letGo)(LightManager&, std::unique_ptr<LightSource>&, std::uint32_t row);
    } cases[] = {
        {"the item's light removed", [](LightManager& m, std::unique_ptr<LightSource>&, std::uint32_t row) {
             m.removeItemLight(row, false);
         }},
        {"the light deleted by its maker", [](LightManager& m, std::unique_ptr<LightSource>& light, std::uint32_t) {
             m.removeLight(light.get(), false);
             light.reset();
         }},
    };
    for (const auto& c : cases) {
        ItemHandle handle(item());
        const std::uint32_t row = handle.getIndex();
        auto light = std::make_unique<LightSource>(lamp());
        manager.addLight(light.get(), row, false);
        ASSERT_EQ(light->item, row) << c.how;
        handle.release();
        EXPECT_TRUE(ItemHandleTable::isLive(row)) << c.how << ": the light alone holds the row";
        EXPECT_EQ(ItemHandleTable::getItem(row), item()) << c.how;
        c.letGo(manager, light, row);
        EXPECT_FALSE(ItemHandleTable::isLive(row)) << c.how << ": the row is free again";
    }
}

TEST_F(GameLightHooksTest, ALightRestoredByALoadKeepsItsItemsRow)
{
    ItemHandle handle(item());
    const std::uint32_t row = handle.getIndex();
    LightSource light(lamp());
    manager.addLight(&light, row, false);
    std::vector<std::uint8_t> table;
    ItemHandleTable::save(table);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_TRUE(file && manager.save(file.get()));
    manager.removeAll();
    light.releaseItem();
    handle.release();
    ASSERT_FALSE(ItemHandleTable::isLive(row));

    // The table comes back without references; the restored light takes its own before the rows
    // nobody took are freed.
    ASSERT_TRUE(ItemHandleTable::load(table));
    std::rewind(file.get());
    ASSERT_TRUE(manager.load(file.get()));
    ItemHandleTable::finishLoad();
    EXPECT_TRUE(ItemHandleTable::isLive(row));
    EXPECT_EQ(ItemHandleTable::getItem(row), item());
    ASSERT_EQ(manager.pointList().size(), 1u);
    EXPECT_EQ(manager.pointList().front().light->item, row);
    manager.removeAll();
    EXPECT_FALSE(ItemHandleTable::isLive(row));
}

} // namespace
