// The magic key commands: which events each acts on, and the spell test set-ups.

#include "tests/shell/GameViewFixture.h"

#include "shell/MagicCommands.h"
#include "talk/GlobalFlags.h"
#include "world/ItemCreation.h"

namespace {

class MagicCommandsTest : public GameViewFixture {
protected:
    void SetUp() override
    {
        GameViewFixture::SetUp();
        registerMagicCommands(&keymap);
        GlobalFlags::clear();
    }
    void TearDown() override
    {
        GlobalFlags::clear();
        GameViewFixture::TearDown();
    }
};

} // namespace

TEST_F(MagicCommandsTest, KeysActOnTheirEvents)
{
    enum class Event { Press, Repeat, Release };
    const struct {
        const char* command;
        Event event;
        bool spellEnded;
        std::uint16_t mana;
    } cases[] = {
        {"flush_spells", Event::Press, true, 3},
        {"flush_spells", Event::Repeat, false, 3},
        {"flush_spells", Event::Release, false, 3},
        {"recharge_mana", Event::Press, false, 200},
        {"recharge_mana", Event::Release, false, 200},
    };
    makeAvatar();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(static_cast<int>(c.event)));
        MagicManager magic;
        NPCRecord& record = *getNpcRecord(0);
        record.mana = 3;
        record.maxMana = record.baseMaxMana = 10;
        auto* spell = new StubSpell(7, world.avatar);
        run(c.command, c.event != Event::Release, c.event == Event::Repeat);
        EXPECT_EQ(spell->hasFlag(Process::FlagTerminated), c.spellEnded);
        EXPECT_EQ(record.mana, c.mana);
        if (c.mana == 200) {
            EXPECT_EQ(record.maxMana, 200);
            EXPECT_EQ(record.baseMaxMana, 200);
        }
        killAllProcesses();
        initProcessTable();
    }
    for (const char* name : {"recharge_mana", "spells_0-2", "spells_3-5", "spells_6-8"}) {
        const KeyCommand* command = keymap.findCommand(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->category, 10) << name;
    }
}

TEST_F(MagicCommandsTest, ASpellSetUpWipesTheInventoryAndGivesItsTwelveSpellItemsInOrder)
{
    makeAvatar();
    nameTypes({5523}); // the belt takes items that have a picture
    ItemHandle old = createItemOfType(2062, {1000, 1000, 0}, 0);
    ASSERT_NE(currentItemStore->addToContainer(world.avatar, old.get(), nullptr, false), nullptr);
    run("spells_3-5", false);   // a release sets up as well

    const int expected[12] = {17, 6, 15, 16, 29, 14, 19, 20, 21, 22, 23, 24};
    ToolbeltGump* belt = view->interfaceBar->toolbelt();
    ASSERT_NE(belt, nullptr);
    for (int n = 0; n < 12; ++n) {
        Item* item = belt->itemAt(n);
        ASSERT_NE(item, nullptr) << n;
        EXPECT_EQ(item->type(), 5523) << n;
        EXPECT_EQ(item->getProperty(20) >> 16, expected[n]) << n;
        EXPECT_EQ(item->getContainer(), world.avatar) << n;
    }
    for (Item* inside = world.avatar->getFirstContent(); inside; inside = inside->getNextSibling())
        EXPECT_NE(inside->type(), 2062);
    EXPECT_NE(world.avatar->findContentOfType(799), nullptr);
    EXPECT_NE(world.avatar->findContentOfType(5525), nullptr);

    const NPCRecord& record = *getNpcRecord(0);
    EXPECT_EQ(record.mana, 200);
    EXPECT_EQ(record.hitPoints, 200);
    EXPECT_EQ(record.highestSpellCircle(), 8);
    EXPECT_TRUE(record.knowsSpell(0));
    EXPECT_TRUE(record.knowsSpell(46));
    for (int flag : {2, 49, 117, 123, 164, 222, 236, 249})
        EXPECT_EQ(GlobalFlags::get(flag), 1) << flag;
    EXPECT_TRUE(view->interfaceBar->isAvailable(InterfaceBar::Toolbelt));
    EXPECT_TRUE(view->interfaceBar->isShown(InterfaceBar::Toolbelt));
    EXPECT_FALSE(view->interfaceBar->isShown(InterfaceBar::Breath));
    EXPECT_EQ(view->interfaceBar->getMode(), 0);
}
