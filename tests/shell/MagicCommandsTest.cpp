// The magic key commands: which events each acts on, and the spell test set-ups.

#include "tests/shell/GameViewFixture.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "shell/GameBookHost.h"
#include "shell/MagicCommands.h"
#include "talk/GlobalFlags.h"
#include "usecode/RestorationProcess.h"
#include "world/ItemCreation.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class MagicCommandsTest : public GameViewFixture {
protected:
    // The base set-up comes first because the commands are registered in its key map. The global
    // flags outlive a single test, so they are cleared on both sides of it.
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

// Flushing spells needs a fresh press, while recharging also works on a release. Each row starts
// from 3 mana out of 10, so a command that does nothing leaves 3 and a recharge is seen as 200.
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
        // The second argument says whether the key is down and the third whether it is a repeat.
        run(c.command, c.event != Event::Release, c.event == Event::Repeat);
        EXPECT_EQ(spell->hasFlag(Process::FlagTerminated), c.spellEnded);
        EXPECT_EQ(record.mana, c.mana);
        // Only the recharge rows expect 200, and there both maximums must rise from 10 along with
        // the current mana.
        if (c.mana == 200) {
            EXPECT_EQ(record.maxMana, 200);
            EXPECT_EQ(record.baseMaxMana, 200);
        }
        // The process table is shared by all passes, so it is emptied and rebuilt; otherwise a
        // spell that was not flushed would still be there in the next row. The spell's flag has to
        // be read before this.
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
    // This item exists only to be wiped: it goes into the avatar before the set-up, and its type
    // must not be found there afterwards.
    ItemHandle old = createItemOfType(2062, {1000, 1000, 0}, 0);
    ASSERT_NE(currentItemStore->addToContainer(world.avatar, old.get(), nullptr, false), nullptr);
    run("spells_3-5", false);   // a release sets up as well

    // The index is the belt cell and the value is the spell, so the order matters and is not
    // ascending.
    const int expected[12] = {17, 6, 15, 16, 29, 14, 19, 20, 21, 22, 23, 24};
    ToolbeltGump* belt = view->interfaceBar->toolbelt();
    ASSERT_NE(belt, nullptr);
    for (int n = 0; n < 12; ++n) {
        Item* item = belt->itemAt(n);
        ASSERT_NE(item, nullptr) << n;
        EXPECT_EQ(item->type(), 5523) << n;
        // The spell number is in the upper 16 bits of the property; the shift drops the lower
        // half.
        EXPECT_EQ(item->getProperty(20) >> 16, expected[n]) << n;
        // Being on the belt does not take an item out of the inventory: its container is still the
        // avatar.
        EXPECT_EQ(item->getContainer(), world.avatar) << n;
    }
    // Follows the sibling links, so it looks at the avatar's direct contents and not inside
    // containers among them.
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

// The set-up flashes the health element when the hit points change, and the belt, shown only at
// the end, shows the spell items it took while hidden.
TEST_F(MagicCommandsTest, ASpellSetUpSignalsHealthAndShowsTheBeltsItems)
{
    makeAvatar();
    nameTypes({5523});
    InterfaceBar& bar = *view->interfaceBar;
    bar.setShown(InterfaceBar::Toolbelt, false);
    bar.setAvailable(InterfaceBar::Health, true);
    bar.setShown(InterfaceBar::Health, true);
    HudElement* health = bar.getElement(InterfaceBar::Health);
    ASSERT_NE(health, nullptr);
    // The set-up brings hit points to 200, so a start at 200 changes nothing and must not flash,
    // while both the rise from 50 and the drop from 250 must.
    for (const std::uint16_t before : {200, 50, 250}) {
        SCOPED_TRACE(before);
        // Without this drawing, the flash left by one pass would still be on in the next and hide
        // a missing signal.
        health->draw(nullptr, 0, 0); // a drawing of the element's single frame ends its flash
        ASSERT_FALSE(health->isFlashing());
        getNpcRecord(0)->hitPoints = before;
        // Each run leaves the belt shown, so it is hidden again to make the items arrive on a
        // hidden belt every time.
        bar.setShown(InterfaceBar::Toolbelt, false);
        run("spells_0-2");
        EXPECT_EQ(health->isFlashing(), before != 200);
    }
    ToolbeltGump* belt = bar.toolbelt();
    ASSERT_NE(belt, nullptr);
    // Guards against an empty belt, on which the loop would check nothing and still pass.
    bool anyItem = false;
    for (Gump* child = belt->children.first(); child; child = GumpList::after(child)) {
        if (dynamic_cast<ItemGump*>(child)) {
            anyItem = true;
            EXPECT_TRUE(child->state & Gump::Visible);
        }
    }
    EXPECT_TRUE(anyItem);
}

TEST_F(MagicCommandsTest, TheUnregisteredCastHandlerCastsTheNamedSpellOnAFreshPress)
{
    enum class Event { Press, Repeat, Release };
    const struct {
        const char* name;
        Event event;
        // The space after the number keeps a search for spell 1 from accepting spells 10 to 19.
        const char* cast; // the start of the cast's log line, or null for none
    } cases[] = {
        {"cast_stone", Event::Press, "cast spell 1 by 0:"},
        {"cast_stone", Event::Repeat, nullptr},
        {"cast_stone", Event::Release, nullptr},
        {"cast_acid_rain", Event::Press, "cast spell 36 by 0:"},
        {"cast_skygate", Event::Press, "cast spell 40 by 0:"},
        {"cast_spirit_talk", Event::Press, "cast spell 41 by 0:"},
        {"cast_armageddon", Event::Press, "cast spell 45 by 0:"},
        {"cast_unknown", Event::Press, nullptr},
        {"cast_mana_recover", Event::Press, nullptr},
    };
    makeAvatar();
    std::vector<std::string> log;
    // The sink holds a reference to the local log, so the previous sink must be back before the
    // test returns. The loop uses EXPECT alone, so a failed check does not skip that step.
    const LogSink previous = setLogSink([&log](const char* text) { log.emplace_back(text); });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.event)));
        MagicManager magic;
        // Cleared after the manager is built, so that only lines from the handler call are
        // counted.
        log.clear();
        const GumpEvent event = keyEvent(c.event != Event::Release, c.event == Event::Repeat);
        castSpellCommand(&event, c.name);
        // Counting every cast line catches a double cast or a cast of the wrong spell, which the
        // search for the expected line below would miss.
        int casts = 0;
        for (const std::string& line : log)
            casts += line.rfind("cast spell ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(casts, c.cast ? 1 : 0);
        if (c.cast) {
            EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                    [&c](const std::string& line) { return line.rfind(c.cast, 0) == 0; }));
        }
        bool restoring = false;
        // The walk keeps its position outside the loop, since nextProcess takes no argument. It
        // has to finish before the processes are killed.
        for (Process* p = firstProcess(-1); p; p = nextProcess())
            restoring = restoring || dynamic_cast<RestorationProcess*>(p) != nullptr;
        // True for one row only; cast_unknown must neither cast nor start a restoration.
        EXPECT_EQ(restoring, std::string(c.name) == "cast_mana_recover") << "a restoration of the avatar instead of a cast";
        killAllProcesses();
        initProcessTable();
    }
    setLogSink(previous);
}

// fill_spellbook, a test aid without a default key: a fresh press teaches every spell and opens
// the eighth circle; a repeat or a release does nothing.
TEST_F(MagicCommandsTest, FillSpellbookTeachesEverySpellOnAFreshPressOnly)
{
    const KeyCommand* command = keymap.findCommand("fill_spellbook");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->category, 10);
    // A code of 0 is an undefined key, so no key press reaches the command by default.
    for (const KeyBinding& binding : command->bindings)
        EXPECT_EQ(binding.code, 0);
    NPCRecord& record = *getNpcRecord(0);
    // The repeat and the release go first, while no spell is known; after the fresh press their
    // lack of effect could no longer be seen.
    run("fill_spellbook", true, true);
    run("fill_spellbook", false);
    EXPECT_FALSE(record.knowsSpell(7));
    EXPECT_EQ(record.highestSpellCircle(), 0);
    run("fill_spellbook");
    for (int n = 0; n < NPCRecord::spellCount; ++n)
        EXPECT_TRUE(record.knowsSpell(n)) << n;
    EXPECT_EQ(record.highestSpellCircle(), 8);
}

// A spell dragged from the spellbook over a free toolbelt cell: the belt takes a new spell item
// (type 5523, solid, the spell in the high half of property 20); a full belt takes nothing.
TEST_F(MagicCommandsTest, ASpellDroppedOnTheToolbeltBecomesASpellItemInAFreeCell)
{
    makeAvatar();
    nameTypes({5523});
    view->interfaceBar->setAvailable(InterfaceBar::Toolbelt, true);
    view->interfaceBar->setShown(InterfaceBar::Toolbelt, true);
    ToolbeltGump* belt = view->interfaceBar->toolbelt();
    ASSERT_NE(belt, nullptr);
    ASSERT_FALSE(belt->cells().empty());
    const ContainerCell& cell = belt->cells().front();
    // Cell bounds are relative to the belt, so the belt's corner is added to the middle of the
    // cell to get a screen point.
    const int x = belt->rect.left + (cell.left + cell.right) / 2;
    const int y = belt->rect.top + (cell.top + cell.bottom) / 2;
    GameBookHost host;
    ASSERT_TRUE(host.toolbeltFreeAt(x, y));
    // Five units left of the belt's edge lies outside it, so no cell is offered although cells are
    // free.
    EXPECT_FALSE(host.toolbeltFreeAt(belt->rect.left - 5, y));
    ASSERT_TRUE(host.dropSpellOnToolbelt(15, x, y));
    Item* item = belt->itemAt(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type(), 5523);
    // For spell 15 the value is 0x000FFFFF: 15 in the upper half and all bits set in the lower.
    EXPECT_EQ(static_cast<std::uint32_t>(item->getProperty(20)), 15u << 16 | 0xFFFFu);
    EXPECT_NE(item->flags() & 0x2u, 0u);
    EXPECT_EQ(item->getContainer(), world.avatar);

    // The point stays over the first cell, which is already taken, yet each drop succeeds, so the
    // belt picks a free cell itself. Starting at 1 counts the item dropped above, and the loop
    // ends with the belt exactly full.
    for (int n = 1; n < ToolbeltGump::CellCount; ++n)
        EXPECT_TRUE(host.dropSpellOnToolbelt(16, x, y)) << n;
    EXPECT_FALSE(host.toolbeltFreeAt(x, y));
}
