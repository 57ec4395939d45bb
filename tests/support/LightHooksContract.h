#pragma once
// The promises a light manager's item hooks keep, the game's and the tests' worlds' alike: a light
// rides only on a live item shown in the fast area (row 0 names none), at the place and turn the
// world gives it; a drawn element names its item's type, -1 without one; a world without water
// answers none.

#include "scene/Element.h"
#include "scene/LightManager.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace testsupport {

// item is shown, of a type of its own, standing at stands turned by turned in the hooks' world;
// its flags are changed and given back.
inline void expectLightHooksKeepTheirPromises(const LightItemHooks& hooks, Item* item, const Vector3& stands,
                                              const Quaternion& turned)
{
    ASSERT_TRUE(hooks.isLive && hooks.position && hooks.orientation && hooks.elementItemType);
    const ItemHandle handle(item);
    const std::uint32_t row = handle.getIndex();
    const std::uint32_t flags = item->flags();
    const struct {
        const char* what;
        std::uint32_t flags;
        bool live;
    } cases[] = {
        {"shown", flags | Item::flagShown, true},
        {"outside the fast area", flags & ~Item::flagShown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        item->setFlags(c.flags);
        EXPECT_EQ(hooks.isLive(row), c.live);
        if (!c.live)
            continue; // the manager asks no more of an item that is not live
        const Vector3 at = hooks.position(row);
        EXPECT_TRUE(at.x == stands.x && at.y == stands.y && at.z == stands.z) << "the light follows its item";
        const Quaternion turn = hooks.orientation(row);
        EXPECT_TRUE(turn.w == turned.w && turn.x == turned.x && turn.y == turned.y && turn.z == turned.z)
            << "the light turns with its item";
    }
    item->setFlags(flags);
    EXPECT_FALSE(hooks.isLive(0)) << "row 0 names no item";
    Element element;
    EXPECT_EQ(hooks.elementItemType(element), -1) << "an element without an item";
    element.item = item;
    EXPECT_EQ(hooks.elementItemType(element), static_cast<int>(item->type()));
    element.item = nullptr;
    float level = 0.0f;
    EXPECT_TRUE(!hooks.waterLevelAt || !hooks.waterLevelAt(Vector3(), level)) << "no water here";
}

} // namespace testsupport
