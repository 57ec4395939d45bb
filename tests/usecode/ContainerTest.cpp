// Chests, the bag and breakable crates: locks and keys, the lid's half-second swing and its saved
// record, the bag window, and the debris of a broken crate.

#include "TriggerFixture.h"

#include "core/ProcessTable.h"
#include "core/RegistryManager.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/ItemDisturbance.h"
#include "talk/GlobalFlags.h"
#include "tests/support/ProcessBytes.h"
#include "usecode/ContainerUsecode.h"
#include "usecode/UseContainerProcess.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <cmath>
#include <vector>

namespace containertest {

constexpr int chestType = 1221;
constexpr int keyType = 573;
constexpr int pouchType = 900;
constexpr int userType = 901;
constexpr std::uint16_t chestTag = 7;
// Has to match the number in the registry text below, since the lid is found through the name
// registered for it.
constexpr int hingeName = 40;
// The story flag the chest's trigger script 0 raises.
constexpr int usedFlag = 3;

// Gives chests a two-node model, a root and a lid under it, so that a test can read the swing from
// the lid's orientation. Processes move the lid, while the item's flags hold the open and locked
// state.
class ContainerTest : public TriggerFixture {
protected:
    ContainerTest()
    {
        handlers = buildUsecodeTables();
        // The operand is the flag number with bit 9 set: 3 | 512 = 515.
        startSystem({{1, {cmd(13, 0, 0, usedFlag | 1 << 9)}}});
        registry.loadText("40 Hinge_L\n");
        auto* root = new ElementInstance();
        root->nameId = 1;
        lid = new ElementInstance();
        lid->nameId = hingeName;
        lid->parentNameId = 1;
        // The root goes in first, so the lid's parent is already there when the lid is added. The
        // fixture keeps a bare pointer to the lid and deletes neither node.
        EXPECT_TRUE(model.addNode(root));
        EXPECT_TRUE(model.addNode(lid));
        world.step = 100;
    }

    // Every chest made here shares the one model and so the one lid: a swing on one chest shows on
    // all of them. Script 1 sits in slot 0, the slot that use triggers.
    Item* chest(int type = chestType, std::uint32_t flags = 0, std::uint16_t tag = chestTag)
    {
        Item* item = itemWithScript(type, tag, 0, 1, {1000, 1000, 0});
        item->setFlags(item->flags() | flags);
        // The bag has no lid to turn, so it gets no model and its use has to work without one.
        if (type != container::bagType)
            world.elements[item] = &model;
        return item;
    }
    // Each call makes a new item and makes it the avatar. Keys are looked for in what
    // world.contents lists under it.
    Item* user()
    {
        Item* made = world.add(userType, {1100, 1000, 0});
        world.avatarItem = made;
        return made;
    }
    // Straight to the handler: the bag's type lies beyond the fixture's type table.
    void use(Item* box, Item* by)
    {
        UsecodeArgs args{ItemHandle(box), ItemHandle(by), 0, 0};
        useContainer(&args);
    }
    // At the fixture's step of 100 ms, five frames cover the half-second swing; tests run six to
    // be past its end.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runProcesses();
    }
    static bool isOpen(const Item* box) { return (box->flags() & container::flagOpen) != 0; }
    // The raised lid stands a quarter turn about -x from the identity orientation, which is the
    // closed pose.
    static Quaternion openPose()
    {
        return Quaternion::fromAxisAngle(Vector3(-1, 0, 0), UseContainerProcess::quarterTurn);
    }

    std::vector<UsecodeHandler> handlers;
    RegistryManager registry;
    Element model;
    ElementInstance* lid = nullptr;
};

// Runs lock, key and trigger through one table. The key lies one container deep, so the search has
// to go into the pouch as well as the pack.
TEST_F(ContainerTest, ALockedChestOpensOnlyForItsKeyWhichIsUsedUp)
{
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::uint16_t tag;
        bool keyInPouch;
        const char* message;
        bool opens;
    };
    const Case cases[] = {
        {"locked, no key", container::flagLocked, chestTag, false, "It is locked.", false},
        {"locked, key in a pouch in the pack", container::flagLocked, chestTag, true, "Unlocked.", true},
        {"locked with tag 0, key of tag 0", container::flagLocked, 0, true, "Unlocked.", true},
        {"closed and unlocked", 0, chestTag, false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A swing left over from the previous case would go on turning the lid that the next chest
        // shares.
        killAllProcesses();
        GlobalFlags::clear();
        world.messages.clear();
        world.containerRefreshes = 0;
        // The lid's pose decides the direction of a swing. Left up by the previous case, it would
        // make the next use close the chest instead of opening it.
        lid->setOrientation(Quaternion());
        Item* box = chest(chestType, c.flags, c.tag);
        Item* by = user();
        Item* key = nullptr;
        if (c.keyInPouch) {
            Item* pouch = world.add(pouchType, {0, 0, 0}, Item::flagContained);
            key = world.add(keyType, {0, 0, 0}, Item::flagContained, c.tag);
            // A key with the next tag, 8 for a chest of tag 7, lies directly in the pack and has
            // to be passed over. In the tag 0 case it is the key of tag 1.
            Item* wrongKey = world.add(keyType, {0, 0, 0}, Item::flagContained, c.tag + 1);
            world.contents[by] = {wrongKey, pouch};
            world.contents[pouch] = {key};
        }

        use(box, by);
        EXPECT_EQ(GlobalFlags::get(usedFlag), c.tag != 0 ? 1 : 0) << "trigger 0 runs first (tagged items only)";
        if (c.message) {
            ASSERT_EQ(world.messages.size(), 1u);
            EXPECT_EQ(world.messages.back(), c.message);
        }
        // 600 ms, enough for a swing to end; a chest that stays locked must still be closed by
        // then.
        frames(6);
        EXPECT_EQ(isOpen(box), c.opens);
        EXPECT_EQ(lid->getOrientation() == openPose(), c.opens);
        // The lock goes only when the key is found. A locked chest without one keeps its flag, and
        // an unlocked one must not gain it.
        EXPECT_EQ((box->flags() & container::flagLocked) != 0, (c.flags & container::flagLocked) && !c.keyInPouch);
        if (key) {
            EXPECT_TRUE(world.state(key).destroyed);
            EXPECT_EQ(world.containerRefreshes, 1);
        }
    }
}

// Follows one swing frame by frame. The open flag changes when the lid arrives, not when the use
// starts it.
TEST_F(ContainerTest, TheLidSwingsAQuarterTurnInHalfASecondAndIgnoresUseMeanwhile)
{
    Item* box = chest();
    Item* by = user();
    use(box, by);
    auto* swing = dynamic_cast<UseContainerProcess*>(findItemProcess(box, UseContainerProcess::type));
    ASSERT_NE(swing, nullptr);
    EXPECT_TRUE(swing->isOpening());
    EXPECT_EQ(swing->axis(), Vector3(-1, 0, 0));

    frames(2);   // 200 ms
    // The angle counts what is left to turn. At half a turn a second, 200 ms take 0.628 off 1.571
    // and leave about 0.942 radians.
    EXPECT_NEAR(swing->angle(), UseContainerProcess::quarterTurn - 0.2f * 3.1415927f, 1e-4f);
    // The first use raised the flag already, so it has to be cleared for the second use to show
    // whether it ran the trigger.
    GlobalFlags::clear();
    use(box, by);
    EXPECT_EQ(GlobalFlags::get(usedFlag), 0) << "a moving lid ignores use, trigger included";
    frames(2);   // 400 ms
    EXPECT_FALSE(isOpen(box));
    frames(2);   // past 500 ms
    EXPECT_TRUE(isOpen(box));
    EXPECT_EQ(lid->getOrientation(), openPose());
    // The ended process is still in the table when the lid arrives; one more frame removes it.
    frames(1);
    EXPECT_EQ(findItemProcess(box, UseContainerProcess::type), nullptr);

    // The lid decides the direction: up, so the next use closes.
    use(box, by);
    swing = dynamic_cast<UseContainerProcess*>(findItemProcess(box, UseContainerProcess::type));
    ASSERT_NE(swing, nullptr);
    EXPECT_FALSE(swing->isOpening());
    frames(6);
    EXPECT_FALSE(isOpen(box));
    EXPECT_EQ(lid->getOrientation(), Quaternion());
}

// Saves a swing after 200 ms, loads it as a new process and lets that one finish the remaining 300
// ms.
TEST_F(ContainerTest, ASwingSavedHalfwayFinishesAfterLoading)
{
    Item* box = chest();
    Item* by = user();
    // The saved handle rows stay bound, as the saved handle table keeps them.
    const ItemHandle keepBox(box);
    const ItemHandle keepUser(by);
    use(box, by);
    frames(2);
    auto* swing = dynamic_cast<UseContainerProcess*>(findItemProcess(box, UseContainerProcess::type));
    ASSERT_NE(swing, nullptr);
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*swing);
    const float angle = swing->angle();
    // Frees the saved pid, which the loaded process takes over when it is registered again.
    killAllProcesses();

    // As the game's loader does: made unregistered, loaded, put back under its saved pid.
    setProcessRegistrationEnabled(false);
    auto* loaded = new UseContainerProcess;
    setProcessRegistrationEnabled(true);
    ASSERT_EQ(testsupport::loadProcess(*loaded, bytes), 1);
    EXPECT_EQ(testsupport::savedProcess(*loaded), bytes);
    ASSERT_TRUE(reregisterProcess(loaded));
    EXPECT_TRUE(loaded->isOpening());
    EXPECT_FLOAT_EQ(loaded->angle(), angle);
    EXPECT_EQ(loaded->axis(), Vector3(-1, 0, 0));
    frames(6);
    EXPECT_TRUE(isOpen(box));
    EXPECT_EQ(lid->getOrientation(), openPose());

    std::vector<std::uint8_t> other = bytes;
    // Changed in a copy and counted from the end of the record, so the good bytes stay as they
    // were and the base part before this layer does not matter.
    other[bytes.size() - 26] = 1;   // the layer's version
    setProcessRegistrationEnabled(false);
    // Made on the stack and never registered, since it serves only to show that loading fails.
    UseContainerProcess refused;
    setProcessRegistrationEnabled(true);
    EXPECT_EQ(testsupport::loadProcess(refused, other), 0);
    // The base part is read before the layer is refused, so this object carries the pid of the
    // running swing. Resetting it keeps its destructor from acting on that process.
    refused.setPid(-1);   // the base record named a registered pid
}

// Without a hinge there is nothing to swing, so the open flag is already checked before a frame
// has run.
TEST_F(ContainerTest, TheBagAndALidlessChestChangeAtOnce)
{
    Item* bag = chest(container::bagType);
    use(bag, user());
    EXPECT_TRUE(isOpen(bag));
    EXPECT_EQ(world.openWindows, std::vector<Item*>{bag});
    EXPECT_TRUE(bag->flags() & Item::flagGumpsBound);
    use(bag, user());
    EXPECT_FALSE(isOpen(bag));
    EXPECT_TRUE(world.openWindows.empty());

    // A chest whose model has no "Hinge_L" node ends in its end state at once.
    Element bare;
    bare.addNode(new ElementInstance());
    Item* plain = chest();
    // Replaces the shared model that chest() has just set with one whose single node has no name.
    world.elements[plain] = &bare;
    use(plain, user());
    EXPECT_TRUE(isOpen(plain));
    frames(1);
    EXPECT_EQ(findItemProcess(plain, UseContainerProcess::type), nullptr);
}

// The pose is not part of the item, so an item that comes in with its open flag set needs its lid
// raised without a swing. The closed chest goes first because both share the lid.
TEST_F(ContainerTest, AnOpenChestEnteringTheFastAreaShowsItsLidUp)
{
    Item* closed = chest();
    sendUsecodeEvent(closed, usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_EQ(lid->getOrientation(), Quaternion());
    Item* open = chest(chestType, container::flagOpen);
    // Argument 0 means leaving and 1 entering; the flag alone must not move the lid until the item
    // enters.
    sendUsecodeEvent(open, usecodeEvent::FastArea, nullptr, 0, 0);
    EXPECT_EQ(lid->getOrientation(), Quaternion()) << "leaving the fast area changes nothing";
    sendUsecodeEvent(open, usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_EQ(lid->getOrientation(), openPose());
}

// Breaks crates by several kinds of damage and checks the debris, its scale and the push on items
// nearby. The pieces come from a range of types, so each case cleans up before the next.
TEST_F(ContainerTest, ABrokenCrateLeavesScaledDebrisAndPushesItsNeighbours)
{
    struct Case {
        const char* what;
        int type;
        std::int32_t damage;
        bool breaks;
        int main;
        int pieces;
    };
    // 0x280 is 0x200 with the cold bit 0x80. Since cold alone leaves a crate whole, the bit 0x200
    // must be what breaks it.
    const Case cases[] = {
        {"crate, blunt", 1882, 0x1, true, 5632, 7},
        {"crate, lightning", 1884, 0x400, true, 3279, 7},
        {"crate, bit 0x200 among others", 1886, 0x280, true, 5634, 7},
        {"small box", 534, 0x4, true, 5650, 0},
        {"crate, cold alone", 1882, 0x80, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Item* crate = world.add(c.type, {2000, 2000, 0}, Item::flagShown | Item::flagSolid);
        world.state(crate).scale = Vector3(2, 2, 2);
        Item* inside = world.add(pouchType, {0, 0, 0}, Item::flagContained);
        world.contents[crate] = {inside};
        // The two neighbours stand 300 and 340 units east, on either side of the push radius of
        // 332 worked out below.
        Item* near = world.add(pouchType, {2300, 2000, 0}, Item::flagShown | Item::flagSolid);
        Item* far = world.add(pouchType, {2340, 2000, 0}, Item::flagShown | Item::flagSolid);
        // Reset so that a tick of 0 after the blow means that no disturbance was reported in this
        // case.
        itemDisturbance = {};

        sendUsecodeEvent(crate, usecodeEvent::Damage, nullptr, 50, c.damage);
        EXPECT_EQ(world.state(crate).destroyed, c.breaks);
        if (!c.breaks) {
            EXPECT_EQ(itemDisturbance.tick, 0u);
            world.destroy(crate);
            continue;
        }
        EXPECT_EQ(itemDisturbance.position, Vector3(2000, 2000, 0));
        const std::vector<Item*> main = world.ofType(c.main);
        ASSERT_EQ(main.size(), 1u);
        EXPECT_EQ(main[0]->flags() & Item::flagSolid, Item::flagSolid);
        EXPECT_EQ(world.state(main[0]).scale, Vector3(2, 2, 2));
        int pieces = 0;
        // Looks at the 19 types after the main piece. These ranges overlap between cases, 5633 to
        // 5651 after 5632 and 5635 to 5653 after 5634, so a piece left behind would be counted
        // again.
        for (int type = c.main + 1; type < c.main + 20; ++type)
            for (Item* piece : world.ofType(type)) {
                ++pieces;
                // Both bits of the mask, 0x400 and 0x2, have to be set on a piece; a plain truth
                // test would accept either one.
                EXPECT_EQ(piece->flags() & 0x402u, 0x402u);
                EXPECT_EQ(world.state(piece).scale, Vector3(2, 2, 2));
                world.destroy(piece);
            }
        EXPECT_EQ(pieces, c.pieces);
        world.destroy(main[0]);
        // Scale (2, 2, 2): radius trunc(3.46 x 96) = 332.
        EXPECT_GT(world.state(near).linear.x, 0.0f);
        EXPECT_EQ(world.state(far).linear, Vector3::zero);
        world.destroy(near);
        world.destroy(far);
    }
}

// The same blow breaks an ordinary 1882 in the test above, so the compact flag alone makes the
// difference.
TEST_F(ContainerTest, ACompactCrateDoesNotBreak)
{
    Item* crate = world.add(1882, {2000, 2000, 0});
    crate->setFlags(crate->flags() | Item::flagCompact);
    sendUsecodeEvent(crate, usecodeEvent::Damage, nullptr, 50, 0x1);
    EXPECT_FALSE(world.state(crate).destroyed);
    EXPECT_TRUE(world.ofType(5632).empty());
}

} // namespace containertest
