// The spell base: its end, upkeep, and the saved records of a spell and of the active list.

#include "MagicWorld.h"

#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "npc/ArmourTable.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class SpellTest : public MagicWorld {
protected:
    using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
    static File temp() { return File(std::tmpfile(), std::fclose); }
    // Takes the length from the stream's position, so call it right after writing, with the
    // position at the end of the record. It rewinds and reads everything, which leaves the
    // position at the end again.
    static std::vector<std::uint8_t> bytes(std::FILE* f)
    {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(std::ftell(f)));
        std::rewind(f);
        EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
        return out;
    }
};

} // namespace

TEST_F(SpellTest, TheEndDestroysWhatTheSpellMadeAndAMarkerButNoOtherTarget)
{
    Item* place = marker();
    Item* stone = world.add(PlainType, {5, 5, 0});
    Spell* cast = magic.castSpell(avatar, 1, place, 0, -1, 16);
    ASSERT_NE(cast, nullptr);
    // Set by hand so that the end has a created item to destroy besides the marker.
    cast->setCreatedItem(ItemHandle(stone));
    cast->setResult(1);
    cast->fail();
    EXPECT_FALSE(Item::isLive(place));
    EXPECT_FALSE(Item::isLive(stone));
    // The end callback carries the spell's result, here the 1 set above.
    EXPECT_EQ(callbacks, (std::vector<std::string>{"9889 1 0"}));
    EXPECT_TRUE(magic.activeSpells().empty());

    // This target is an ordinary item, not a marker, so the same end must leave it in the world.
    Spell* ignite = magic.castSpell(avatar, 3, plain, 0, -1, 0);
    ignite->fail();
    EXPECT_TRUE(Item::isLive(plain));
}

TEST_F(SpellTest, UpkeepPaysWholeManaAndKeepsTheRest)
{
    // Spell 26 costs 1 mana a second, so 1500 ms owes 1.5: it pays 1 and keeps 500 ms. Exactly 1.0
    // is not yet paid. With armour set 7, 32 seconds cost 32 / 16 = 2 mana, and 8000 ms come off
    // the debt, 4000 for each mana. A debt of 300 pays 255 and keeps 45000 ms. The answer is false
    // once the mana stands at 0, even when the debt was paid in full.
    const struct {
        const char* name;
        std::uint32_t upkeepMs;
        int armourSet;
        int manaBefore;
        int manaAfter;
        std::uint32_t upkeepAfter;
        bool answer;
    } cases[] = {
        {"cost 1.5 pays 1", 1500, 0, 100, 99, 500, true},
        {"cost 1.0 pays nothing yet", 1000, 0, 100, 100, 1000, true},
        {"armour quarters twice", 32000, 7, 100, 98, 24000, true},
        {"a debt above 255 is paid 255 at a time", 300000, 0, 1000, 745, 45000, true},
        {"the last mana spent answers false", 2000, 0, 2, 0, 0, false},
        {"no mana answers false", 500, 0, 0, 0, 500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for every row, so the armour of one case does not lower the cost of the next.
        wornArmourSets[3] = c.armourSet;
        npcTable[0].mana = static_cast<std::uint16_t>(c.manaBefore);
        auto* invisibility = new StubSpell(26, avatar, nullptr, 1, -1, 0);   // 1 mana a second
        invisibility->addUpkeepTime(c.upkeepMs);
        EXPECT_EQ(invisibility->payUpkeep(), c.answer);
        EXPECT_EQ(npcTable[0].mana, c.manaAfter);
        EXPECT_EQ(invisibility->getUpkeepMs(), c.upkeepAfter);
        invisibility->fail();
    }
    // With the caster gone there is nobody to charge, so the answer is false although 5 mana are
    // owed.
    auto* orphan = new StubSpell(26, avatar, nullptr, 1, -1, 0);
    world.destroy(avatar);
    orphan->addUpkeepTime(5000);
    EXPECT_FALSE(orphan->payUpkeep());
}

TEST_F(SpellTest, RecordRoundTripsAndRefusesOtherVersions)
{
    Item* place = marker();
    Item* stone = world.add(PlainType, {5, 5, 0});
    // Almost every field gets a value of its own, so two fields swapped between save and load
    // would show. The cast flags use both their high and low halves.
    auto* spell = new StubSpell(13, avatar, place, 0x30001, 954, 16);
    spell->setCreatedItem(ItemHandle(stone));
    spell->setStage(5);
    spell->setResult(3);
    spell->addUpkeepTime(1234);
    File file = temp();
    ASSERT_EQ(spell->save(file.get()), 1);
    const std::vector<std::uint8_t> saved = bytes(file.get());

    std::rewind(file.get());
    // The blank stays out of the process table. The saved spell keeps its place there, and the
    // unique_ptr is the blank's only owner.
    setProcessRegistrationEnabled(false);
    auto loaded = std::make_unique<StubSpell>(13);
    setProcessRegistrationEnabled(true);
    ASSERT_EQ(loaded->load(file.get()), 1);
    EXPECT_EQ(loaded->getCaster().get(), avatar);
    EXPECT_EQ(loaded->getTarget().get(), place);
    EXPECT_EQ(loaded->getCreatedItem().get(), stone);
    EXPECT_EQ(loaded->getCastFlags(), 0x30001u);
    EXPECT_EQ(loaded->getCastAnimation(), 954);
    EXPECT_EQ(loaded->getStage(), 5);
    EXPECT_EQ(loaded->getResult(), 3);
    EXPECT_EQ(loaded->getUpkeepMs(), 1234u);
    EXPECT_EQ(loaded->getSpellId(), 13);
    EXPECT_TRUE(loaded->hasEndCallback());
    EXPECT_EQ(loaded->getSpellCamera(), nullptr);

    File again = temp();
    ASSERT_EQ(loaded->save(again.get()), 1);
    // Equal bytes also cover the fields that no getter above reads.
    EXPECT_EQ(bytes(again.get()), saved);

    // The spell layer's version word follows the ItemProcess record; a cut record is refused too.
    const std::size_t versionAt = saved.size() - 15 * 4;
    ASSERT_EQ(saved[versionAt], 4);
    for (const auto& [name, patched] : {std::pair{"version 3", true}, std::pair{"cut short", false}}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bad = saved;
        if (patched)
            bad[versionAt] = 3;
        else
            bad.resize(bad.size() - 4);
        // Drops the last word, so the load runs out of data after the version has been accepted.
        File f = temp();
        std::fwrite(bad.data(), 1, bad.size(), f.get());
        std::rewind(f.get());
        const SaveStreamScope stream(f.get());
        setProcessRegistrationEnabled(false);
        auto refused = std::make_unique<StubSpell>(13);
        setProcessRegistrationEnabled(true);
        EXPECT_EQ(refused->load(f.get()), 0);
    }
}

TEST_F(SpellTest, ListRecordRoundTripsAndFixesEntriesAfterTheProcesses)
{
    Spell* light = magic.castSpell(avatar, 7, nullptr, 0, -1, 0);
    Spell* stone = magic.castSpell(avatar, 1, marker(), 0, -1, 0);
    ASSERT_TRUE(light && stone);
    File file = temp();
    ASSERT_TRUE(magic.save(file.get()));
    const std::vector<std::uint8_t> saved = bytes(file.get());
    // One word each for the version and the count, then a word for each pid: 4 + 4 + 2 * 4 = 16.
    // The spell numbers are not saved.
    ASSERT_EQ(saved.size(), 16u);

    // Ends the process without the spell's own end, so the saved pid of the Stone no longer leads
    // to a live spell.
    stone->Process::terminate();
    std::rewind(file.get());
    ASSERT_TRUE(magic.load(file.get()));
    ASSERT_EQ(magic.activeSpells().size(), 2u);
    // The load knows only pids. Numbers stay -1 until fixLoadedEntries looks the spells up, which
    // is why it must run after the processes are loaded; the dead Stone keeps -1.
    EXPECT_EQ(magic.activeSpells().front().spellId, -1);
    magic.fixLoadedEntries();
    EXPECT_EQ(magic.activeSpells().front().spellId, 7);
    EXPECT_EQ(magic.activeSpells().back().spellId, -1);

    File again = temp();
    ASSERT_TRUE(magic.save(again.get()));
    // The unresolved entry is kept and written again, pid and all.
    EXPECT_EQ(bytes(again.get()), saved);

    const struct {
        const char* name;
        std::vector<std::uint8_t> record;
    } refused[] = {
        {"count above the process table", {0, 0, 0, 0, 0x89, 0x13, 0, 0}},
        {"cut short", {0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        File f = temp();
        std::fwrite(r.record.data(), 1, r.record.size(), f.get());
        std::rewind(f.get());
        const SaveStreamScope stream(f.get());
        EXPECT_FALSE(magic.load(f.get()));
        // The list held two entries before the first of these loads, so a refused load also clears
        // what was there.
        EXPECT_TRUE(magic.activeSpells().empty());
    }
    // A record of another version is read past; the list stays empty and what follows it is read on.
    {
        File other = temp();
        // Version 1, count 1 and pid 9 take 12 bytes. The count is still used to step over the
        // pid, so the next byte read is 0xAB.
        const std::uint8_t record[] = {1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0xAB};
        std::fwrite(record, 1, sizeof record, other.get());
        std::rewind(other.get());
        const SaveStreamScope stream(other.get());
        EXPECT_TRUE(magic.load(other.get()));
        EXPECT_TRUE(magic.activeSpells().empty());
        EXPECT_EQ(std::fgetc(other.get()), 0xAB);
    }
    File empty = temp();
    // Version 0 with a count of 0: a valid record of an empty list.
    const std::uint8_t none[8] = {};
    std::fwrite(none, 1, sizeof none, empty.get());
    std::rewind(empty.get());
    EXPECT_TRUE(magic.load(empty.get()));
    EXPECT_TRUE(magic.activeSpells().empty());
}
