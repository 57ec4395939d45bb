// Ignite and Douse: their target checks, the damage event each sends at the cast animation's
// contact, and their records.

#include "SpellClassWorld.h"

#include "core/ProcessTable.h"
#include "magic/Spell.h"
#include "magic/spells/SpellDouse.h"
#include "magic/spells/SpellIgnite.h"
#include "world/Item.h"
#include "world/Type.h"

#include <cstdio>
#include <memory>

namespace {

// Adds nothing to the shared fixture and just gives these tests a name of their own. They cast on
// torches, braziers and markers, run the process table and compare the recorded damage events.
// Without a model on the caster the contact comes with the first run. With one, the clip's time
// decides, and the tests step through it to see what happens before, at and after the contact.
class IgniteDouseTest : public SpellClassWorld {};

// How a row builds its target: an item whose type has the given base, an item of type 3757 itself,
// or a place marker with a 3757 item near, too far off or absent.
enum class Aim { Based, OwnType3757, MarkerNear, MarkerFar, MarkerAlone };

} // namespace

TEST_F(IgniteDouseTest, TargetChecksAndTheEventAtTheContact)
{
    // Ignite events end in 64 and Douse events in 128, so a row also shows which of the two spells
    // acted.
    const struct {
        const char* name;
        int spell;
        Aim aim;
        int base;
        bool started;
        const char* event;   // the damage event the aimed item receives, "" none
    } cases[] = {
        {"ignite a torch", 3, Aim::Based, 576, true, "6 0 64"},
        {"ignite base 2996", 3, Aim::Based, 2996, true, "6 0 64"},
        {"ignite base 5318", 3, Aim::Based, 5318, true, "6 0 64"},
        {"ignite base 3757 fails", 3, Aim::Based, 3757, false, ""},
        {"douse a torch", 4, Aim::Based, 576, true, "6 0 128"},
        {"douse type 3757 whatever its base", 4, Aim::OwnType3757, 0, true, "6 0 128"},
        {"douse base 2996 fails", 4, Aim::Based, 2996, false, ""},
        // The check searches a square; the area damage of radius 32 does not reach the corner.
        {"douse a place with a 3757 item 30 off in x and y", 4, Aim::MarkerNear, 0, true, ""},
        {"douse a place with it 40 off fails", 4, Aim::MarkerFar, 0, false, ""},
        {"douse a place without it fails", 4, Aim::MarkerAlone, 0, false, ""},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the processes of the row before, so that failures() counts this row's cast alone.
        killAllProcesses();
        initProcessTable();
        damage.clear();
        const int x = 10000 * ++row;   // each row far from the others' items
        Item* target = nullptr;
        Item* aimed = nullptr;
        switch (c.aim) {
        case Aim::Based:
            target = aimed = itemBasedOn(c.base, {x, 0, 0});
            break;
        case Aim::OwnType3757:
            // With another base type the item can pass the check by its own type alone.
            Type::get(3757)->baseType = 100;
            // The item is made directly by type, so its type must be registered here for its
            // damage events to be recorded.
            listen(3757);
            target = aimed = world.add(3757, {x, 0, 0});
            break;
        case Aim::MarkerNear:
            target = marker(x, 0);
            // The distance is the square root of 30² + 30², about 42, so the item lies outside the
            // radius of 32 although each axis is within the searched square. The spell starts but
            // damages nothing.
            aimed = itemBasedOn(3757, {x + 30, 30, 0});
            break;
        case Aim::MarkerFar:
            target = marker(x, 0);
            aimed = itemBasedOn(3757, {x + 40, 0, 0});
            break;
        case Aim::MarkerAlone:
            target = marker(x, 0);
            break;
        }
        Spell* spell = magic.castSpell(avatar, c.spell, target, 0, -1, 16);
        EXPECT_EQ(spell != nullptr, c.started);
        // A refused cast returns null and leaves one failure process behind.
        EXPECT_EQ(failures(), c.started ? 0 : 1);
        runProcesses();   // no model: the contact comes with the first run
        runProcesses();
        // An empty text means no event. This test also guards aimed, which stays null in the row
        // without an item.
        if (*c.event) {
            ASSERT_EQ(damage.size(), 1u);
            EXPECT_EQ(damage[0], std::to_string(aimed->type()) + " " + c.event);
        } else {
            EXPECT_TRUE(damage.empty());
        }
    }
}

TEST_F(IgniteDouseTest, IgniteActsAtTheClipsContactAndEndsOnTheRunAfter)
{
    giveModel(avatar);
    Item* torch = itemBasedOn(576);
    Spell* spell = magic.castSpell(avatar, 3, torch, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    advance(0);
    advance(0);   // the clip's first run counts 1 ms
    EXPECT_EQ(spell->getCastAnimation(), ContactClip);
    EXPECT_EQ(spell->getStage(), 3);
    ASSERT_EQ(effects, std::vector<std::string>{"3 2 0 " + std::to_string(torch->type())});
    // The hand effect's item is noted now, because the spell can no longer be asked for it after
    // its end.
    Item* hand = spell->getCreatedItem().get();
    ASSERT_TRUE(Item::isLive(hand));
    EXPECT_TRUE(damage.empty());

    // A contact of another animation is ignored.
    spell->onCastContact(ContactClip + 1, 7);
    EXPECT_TRUE(damage.empty());

    // One advance covers both the contact and the run that follows it, so the damage, the second
    // effect, the report and the spell's end are all visible afterwards.
    advance(150);   // past the contact at 100 ms
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0], std::to_string(torch->type()) + " 6 0 64");
    EXPECT_EQ(effects.back(), "3 3 0 " + std::to_string(torch->type()));
    ASSERT_EQ(callbacks, std::vector<std::string>{"3 1 0"});
    // The run after the contact ended it.
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_FALSE(Item::isLive(hand));
    EXPECT_TRUE(magic.activeSpells().empty());
    EXPECT_EQ(callbacks.size(), 1u);   // the end does not report again
}

TEST_F(IgniteDouseTest, IgniteEndsWithoutAnEventWhenTheFireEffectCannotStart)
{
    Item* torch = itemBasedOn(576);
    Spell* spell = magic.castSpell(avatar, 3, torch, 0, -1, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    // Switched off after the cast, so the spell starts normally and fails when its first run asks
    // for the effect.
    effectsStart = false;
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr);
    EXPECT_TRUE(damage.empty());
    EXPECT_EQ(callbacks, std::vector<std::string>{"9889 0 0"});
}

TEST_F(IgniteDouseTest, DouseAtAPlaceActsWhenAClipWithoutContactEndsAndTakesTheMarker)
{
    giveModel(avatar);
    Item* place = marker(1000, 1000);
    // Just 10 off the marker, so it lies within both the target search and the area damage.
    Item* brazier = itemBasedOn(3757, {1010, 1000, 0});
    // The fifth argument chooses the clip. With -1, as in the Ignite test, the spell played
    // ContactClip.
    Spell* spell = magic.castSpell(avatar, 4, place, 0, SilentClip, 16);
    ASSERT_NE(spell, nullptr);
    const int pid = spell->getPid();
    advance(0);
    advance(0);
    advance(500);
    EXPECT_TRUE(damage.empty());
    // Together with the 500 ms before, this runs past the end of the clip. The end stands in for
    // the missing contact, so the spell still acts once and then finishes.
    advance(600);   // the clip ends without a contact event
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0], std::to_string(brazier->type()) + " 6 0 128");
    EXPECT_EQ(getProcess(pid), nullptr);
    // The marker was made for the cast and goes with it, while a real item nearby stays.
    EXPECT_FALSE(Item::isLive(place));
    EXPECT_TRUE(Item::isLive(brazier));
}

TEST_F(IgniteDouseTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    Item* torch = itemBasedOn(576);
    for (int spellNumber : {3, 4}) {
        SCOPED_TRACE(spellNumber);
        Spell* spell = magic.castSpell(avatar, spellNumber, torch, 0, 987, 16);
        ASSERT_NE(spell, nullptr);
        // Sets a stage the record must carry, so the check after loading does not merely see the
        // value of a new spell.
        spell->setStage(3);
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
        ASSERT_EQ(spell->save(file.get()), 1);
        const long size = std::ftell(file.get());
        // Builds an empty spell of the class under test. Registration is off just around the
        // construction, so the caller owns the spell and the table does not run it.
        auto blank = [&]() -> std::unique_ptr<Spell> {
            setProcessRegistrationEnabled(false);
            std::unique_ptr<Spell> made;
            if (spellNumber == 3)
                made = std::make_unique<SpellIgnite>();
            else
                made = std::make_unique<SpellDouse>();
            setProcessRegistrationEnabled(true);
            return made;
        };
        std::rewind(file.get());
        auto loaded = blank();
        ASSERT_EQ(loaded->load(file.get()), 1);
        EXPECT_EQ(std::ftell(file.get()), size);
        EXPECT_EQ(loaded->getProcType(), spellNumber == 3 ? 109 : 110);
        EXPECT_EQ(loaded->getStage(), 3);
        EXPECT_EQ(loaded->getTarget().get(), torch);

        // The class's version word sits before its four reserved words.
        std::fseek(file.get(), size - 20, SEEK_SET);
        const std::uint8_t two = 2;
        // Overwrites the first byte of the version word and leaves the rest of the record intact,
        // so the refusal comes from the version.
        std::fwrite(&two, 1, 1, file.get());
        std::rewind(file.get());
        EXPECT_EQ(blank()->load(file.get()), 0);
        // Ends the cast spell so that it does not run on into the pass for the other spell.
        spell->fail();
    }
}
