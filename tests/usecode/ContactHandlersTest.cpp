// Hot and fragile items and the small handlers that act at once: what a contact, damage or use
// event does to the item and what it sends on, the fire that burns characters once a second, the
// pressure plate's count and the object that breaks in two steps.

#include "TriggerFixture.h"

#include "talk/GlobalFlags.h"
#include "usecode/FireDamageProcess.h"
#include "usecode/LightSources.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemProcessLookup.h"

#include <array>
#include <cstring>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int character = 5;  // a type below 512
constexpr int barrel = 950;   // any other item
// Story flags raised by trigger scripts 1 and 2. A test learns that a script ran by reading its
// flag.
constexpr int pressedFlag = 1;
constexpr int releasedFlag = 2;

// A global, because recordDamage is a free function that receives nothing but the event's
// arguments and so has no fixture to write to.
std::vector<std::string> damage;

// Writes one hit as target type, arg, value and source type. A barrel hit for 60 with bits 64 by
// item 1498 gives "950 60 64 from 1498".
void recordDamage(UsecodeArgs* args)
{
    // A hit may name no source, as the one sent by 1492 does. The null check then lets -1 stand in
    // for the type.
    const Item* other = args->other.get();
    damage.push_back(std::to_string(args->item.get()->type()) + " " + std::to_string(args->arg) + " "
                     + std::to_string(args->value) + " from " + std::to_string(other ? other->type() : -1));
}

// Damage sent to type 5 or 950 ends in the recorder, so whatever a handler under test sends on can
// be read back as text. Partners and victims are therefore drawn from these two types.
const UsecodeHandlerRow recorders[] = {
    {character, usecodeEvent::Damage, 0, recordDamage},
    {barrel, usecodeEvent::Damage, 0, recordDamage},
    {0, 0, 0, nullptr},
};

// Gives the base type for each type, which at first is the type itself. The exceptions below let
// several types share the handlers of one.
std::vector<int> types()
{
    // Types index this table directly, so its size has to exceed the highest type the tests
    // create, 5713.
    std::vector<int> bases(6000);
    std::iota(bases.begin(), bases.end(), 0);
    bases[951] = lights::rootType; // a torch of the light family
    // The breaking object turns from 2996 into 5402 and then 5403. With 5402 mapped back to 2996,
    // the second damage event still reaches the handler that made the first change.
    for (int broken : {1345, 5400, 5401, 5402, 5403})
        bases[static_cast<std::size_t>(broken)] = 2996;
    return bases;
}

// Joins the handlers under test with the recorders and a trigger system of two scripts. Tests send
// events straight to items, then read the damage list, the story flags and what the fake world
// noted down.
class ContactHandlersTest : public TriggerFixture {
protected:
    ContactHandlersTest() : TriggerFixture(types())
    {
        const std::array<std::span<const UsecodeHandlerRow>, 2> tables{usecodeTable(13), recorders};
        handlers = buildUsecodeTablesFrom(tables);
        // Each script is one command whose last operand is the flag number with bit 9 set: 1 | 512
        // = 513 for pressed, 2 | 512 = 514 for released.
        startSystem({{1, {cmd(13, 0, 0, pressedFlag | 1 << 9)}}, {2, {cmd(13, 0, 0, releasedFlag | 1 << 9)}}});
        world.soundIds = {{"Hit", 12}};
        // The list outlives the fixture, so hits from an earlier test in the same run would
        // otherwise be compared too.
        damage.clear();
    }
    // Runs before the members and the base fixture are destroyed, so no process outlives the world
    // whose items it refers to. The table is then set up again for the next test.
    ~ContactHandlersTest() override
    {
        killAllProcesses();
        initProcessTable();
    }
    Item* solidItem(int type)
    {
        return world.add(type, {500, 500, 0}, Item::flagShown | Item::flagSolid);
    }
    // Value 1 says that contact begins, 0 that it ends. The event goes to the first item alone, so
    // the order of the arguments decides whose handler runs.
    void touch(Item* item, Item* other, int value) { sendUsecodeEvent(item, usecodeEvent::Contact, other, 0, value); }
    // A frame advances game time by world.step milliseconds: with a step of 100, ten frames make
    // one second.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runProcesses();
    }

    std::vector<UsecodeHandler> handlers;
};

TEST_F(ContactHandlersTest, HotAndFragileItemsByTypeAndEvent)
{
    // One event sent to a fresh item, with the damage its partner should receive and whether the
    // item is still there afterwards.
    struct Case {
        const char* what;
        int type;
        int event;
        std::int32_t value; // contact value or damage bits
        std::int32_t hitPoints; // property 16
        // Decides the outcome for 3757, which shatters from cold only when its tag is not 0.
        std::uint16_t tag;
        bool partnerSolid;
        std::vector<std::string> sent;
        bool survives;
    };
    // Property 16 feeds the damage in different ways: 1385 reads 200 as a signed byte, 200 - 256 =
    // -56; 1498 sends three times its 20, so 60; 1492 sends 25 when the property is 0. The 64 in
    // each expected string is 0x40, the fire bit that the damage rows also use.
    const Case cases[] = {
        {"cold shatters a tagged 3757", 3757, usecodeEvent::Damage, 0x80, 0, 9, true, {}, false},
        {"an untagged 3757 stays", 3757, usecodeEvent::Damage, 0x80, 0, 0, true, {}, true},
        {"fire does not shatter", 3757, usecodeEvent::Damage, 0x40, 0, 9, true, {}, true},
        {"1385 breaks on cold", 1385, usecodeEvent::Damage, 0x80, 0, 0, true, {}, false},
        {"1385 breaks on bits 0x2", 1385, usecodeEvent::Damage, 0x2, 0, 0, true, {}, false},
        {"1385 keeps on fire", 1385, usecodeEvent::Damage, 0x40, 0, 0, true, {}, true},
        {"1385 burns and breaks", 1385, usecodeEvent::Contact, 1, 200, 0, true, {"950 -56 64 from 1385"}, false},
        {"1385 on a soft item", 1385, usecodeEvent::Contact, 1, 200, 0, false, {}, true},
        {"1498 burns thrice", 1498, usecodeEvent::Contact, 1, 20, 0, true, {"950 60 64 from 1498"}, true},
        {"1498 at the end", 1498, usecodeEvent::Contact, 0, 20, 0, true, {}, true},
        {"1492 scorches", 1492, usecodeEvent::Contact, 1, 0, 0, true, {"950 25 64 from -1"}, true},
        {"1506 ignores", 1506, usecodeEvent::Contact, 1, 0, 0, true, {}, true},
        {"a fire hits an item as it begins", 3604, usecodeEvent::Contact, 1, 0, 0, false, {"950 4 64 from 3604"}, true},
        {"and as it ends", 3604, usecodeEvent::Contact, 0, 0, 0, false, {"950 4 64 from 3604"}, true},
        {"an unlit torch is cold", 951, usecodeEvent::Contact, 1, 0, 0, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        damage.clear();
        Item* item = world.add(c.type, {500, 500, 0}, Item::flagShown, c.tag);
        world.setProperty(item, 16, c.hitPoints);
        Item* partner = world.add(barrel, {500, 520, 0}, Item::flagShown | (c.partnerSolid ? Item::flagSolid : 0u));
        // The two kinds of event look at opposite ends: a damage row hits the item itself, while a
        // contact row lets the item's handler hit the partner, whose recorder fills the list.
        if (c.event == usecodeEvent::Damage)
            sendUsecodeEvent(item, c.event, nullptr, 5, c.value);
        else
            touch(item, partner, c.value);
        // No frame runs between the event and this check, so the damage has to be sent within the
        // handler's own call.
        EXPECT_EQ(damage, c.sent);
        EXPECT_EQ(Item::isLive(item) && !world.state(item).destroyed, c.survives);
    }
}

// With 100 ms a frame, 35 frames make 3500 ms, so hits fall due at 1000, 2000 and 3000 ms. All
// three name the first fire as their source, although a second one touches the walker too.
TEST_F(ContactHandlersTest, FireBurnsACharacterOnceASecondWhileItStandsInIt)
{
    world.step = 100;
    Item* fire = solidItem(3604);
    Item* otherFire = solidItem(4875);
    Item* walker = solidItem(character);
    touch(fire, walker, 1);
    touch(otherFire, walker, 1);
    ASSERT_NE(findItemProcess(walker, FireDamageProcess::type), nullptr);
    int processes = 0;
    // The follow-up search takes no position, so findItemProcess has to start the walk before
    // findNextItemProcess can continue it.
    for (ItemProcess* p = findItemProcess(walker, FireDamageProcess::type); p;
         p = findNextItemProcess(walker, FireDamageProcess::type))
        ++processes;
    EXPECT_EQ(processes, 1) << "two fires give one process";

    frames(35);
    EXPECT_EQ(damage, (std::vector<std::string>{"5 10 64 from 3604", "5 10 64 from 3604", "5 10 64 from 3604"}));
    // The contact that ends is with the second fire, not with the one the process names as its
    // source, and the burning stops all the same.
    touch(otherFire, walker, 0);
    // These frames bring the total to 4500 ms, past the 4000 ms at which a fourth hit would have
    // come.
    frames(10);
    EXPECT_EQ(damage.size(), 3u) << "stepping out ends it";
    EXPECT_EQ(findItemProcess(walker, FireDamageProcess::type), nullptr);

    Item* torch = solidItem(951);
    touch(torch, walker, 1);
    EXPECT_EQ(findItemProcess(walker, FireDamageProcess::type), nullptr) << "an unlit torch does not burn";
    torch->setFlags(torch->flags() | lights::flagLit);
    touch(torch, walker, 1);
    EXPECT_NE(findItemProcess(walker, FireDamageProcess::type), nullptr);
}

// Takes the process through save and load, then checks what ends a loaded one and which altered
// records are refused.
TEST_F(ContactHandlersTest, FireDamageRecordRoundTripsAndEndsWithItsFire)
{
    world.step = 300;
    Item* fire = solidItem(3604);
    Item* walker = solidItem(character);
    // Their rows outlive the saved process, as a saved game's handle table keeps them.
    const ItemHandle keptFire(fire);
    const ItemHandle keptWalker(walker);
    touch(fire, walker, 1);
    // One frame of 300 ms gives the record a waiting time that is neither zero nor a full second.
    frames(1);
    auto* running = static_cast<FireDamageProcess*>(findItemProcess(walker, FireDamageProcess::type));
    ASSERT_NE(running, nullptr);
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*running);
    // The original is ended and a frame run before the copy is made, so the later search on the
    // walker can only find the loaded process.
    running->terminate();
    frames(1);
    FireDamageProcess* loaded = restored<FireDamageProcess>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->elapsed(), 300u);
    EXPECT_EQ(loaded->source().get(), fire);
    EXPECT_EQ(testsupport::savedProcess(*loaded), bytes);
    std::vector<std::uint8_t> other = bytes;
    // Offsets are counted from the end of the record, so they do not depend on the length of the
    // base part before this layer.
    other[bytes.size() - 32] = 1;
    EXPECT_EQ(restored<FireDamageProcess>(other), nullptr);

    fire->setFlags(fire->flags() & ~Item::flagShown);
    frames(1);
    EXPECT_EQ(findItemProcess(walker, FireDamageProcess::type), nullptr) << "its fire left the fast area";

    // More than a hit's time waiting would send a hit for every second of it in one frame.
    for (const std::uint32_t elapsed : {1001u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> late = bytes;
        // The waiting time takes four bytes starting 20 from the end. 1001 is just over one
        // second, and 0xFFFFFFFF would be -1 if it were read as signed.
        std::memcpy(late.data() + bytes.size() - 20, &elapsed, 4);
        EXPECT_EQ(restored<FireDamageProcess>(late), nullptr) << elapsed;
    }
}

// The plate raises its pressed script when the count goes from 0 to 1 and its released script when
// it goes from 1 to 0; changes between higher counts raise neither.
TEST_F(ContactHandlersTest, PressurePlateCountsTheItemsOnIt)
{
    Item* plate = itemWithScript(1723, 5, 0, 1, {0, 0, 0});
    const auto ids = static_cast<std::uint32_t>(world.getProperty(plate, 62));
    // Property 62 packs two script ids: the low 16 bits for script 0, the high 16 for script 1.
    // Keeping id 1 and adding id 2 gives 0x20001.
    world.setProperty(plate, 62, static_cast<std::int32_t>((ids & 0xFFFFu) | 2u << 16));
    sendUsecodeEvent(plate, usecodeEvent::FastArea, nullptr, 1, 0);
    Item* a = solidItem(barrel);
    Item* b = solidItem(barrel);
    touch(plate, a, 1);
    EXPECT_EQ(GlobalFlags::get(pressedFlag), 1);
    // Cleared after the first press so that the check at the end can tell whether the second item
    // pressed the plate again.
    GlobalFlags::clear();
    touch(plate, b, 1);
    EXPECT_EQ(world.getProperty(plate, 61), 2);
    touch(plate, a, 0);
    EXPECT_EQ(GlobalFlags::get(releasedFlag), 0) << "still pressed";
    touch(plate, b, 0);
    EXPECT_EQ(GlobalFlags::get(releasedFlag), 1);
    EXPECT_EQ(GlobalFlags::get(pressedFlag), 0);
    touch(plate, a, 1);
    sendUsecodeEvent(plate, usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_EQ(world.getProperty(plate, 61), 0) << "entering empties the count";
}

// Each block sends one kind of event and reads the result at once, without running a frame.
TEST_F(ContactHandlersTest, SmallHandlersActAtOnce)
{
    Item* compact = world.add(740, {0, 0, 0}, Item::flagShown);
    compact->setFlags(compact->flags() | Item::flagCompact);
    sendUsecodeEvent(compact, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_FALSE(world.state(compact).destroyed) << "food on a compact record stays";
    EXPECT_TRUE(world.sounds.empty());
    compact->setFlags(compact->flags() & ~Item::flagCompact);

    world.avatarItem = world.add(0, {0, 0, 0});
    Item* bread = world.add(740, {0, 0, 0}, Item::flagShown);
    // The event carries no user, so the sound expected below can get its avatar only from
    // world.avatarItem.
    sendUsecodeEvent(bread, usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_TRUE(world.state(bread).destroyed);
    EXPECT_EQ(world.containerRefreshes, 1);
    EXPECT_EQ(world.sounds, std::vector<std::string>{"named 0 Reserved 3 / Avatar"});

    Item* trap = world.add(3441, {0, 0, 0});
    Item* victim = solidItem(barrel);
    touch(trap, victim, 1);
    // The first contact, with the property unset, hits for 10. Here the low byte counts, and
    // unsigned: 0x1FF & 0xFF = 255. The contact that ends sends nothing.
    world.setProperty(trap, 16, 0x1FF);
    touch(trap, victim, 1);
    touch(trap, victim, 0);
    EXPECT_EQ(damage, (std::vector<std::string>{"950 10 5 from 3441", "950 255 5 from 3441"}));

    Item* water = world.add(1011, {0, 0, 0});
    touch(water, victim, 1);
    // A contact without a partner must add no pair to the list of floating items.
    touch(water, nullptr, 1);
    EXPECT_EQ(world.floats, (std::vector<std::pair<Item*, Item*>>{{victim, water}})) << "what touches it floats";

    // The record follows the type in runs, such as 5599 - 5598 = 1 and 5376 - 5369 = 7, but 5706
    // and 5705 are crossed: they open 8 and 9.
    for (const auto& [type, record] : std::vector<std::pair<int, int>>{
             {5599, 1}, {5601, 3}, {5373, 4}, {5376, 7}, {5706, 8}, {5705, 9}, {5707, 10}, {5713, 16}, {5507, 17}})
        sendUsecodeEvent(world.add(type, {0, 0, 0}), usecodeEvent::Use, nullptr, 0, 0);
    EXPECT_EQ(world.worldMaps, (std::vector<int>{1, 3, 4, 7, 8, 9, 10, 16, 17})) << "maps open on their records";

    world.sounds.clear();
    Item* ambient = world.add(1255, {10, 20, 30});
    // The sound number is one less than property 146, so 5 plays sound 4. Properties 144 and 145
    // give the two ends of its range.
    world.setProperty(ambient, 146, 5);
    world.setProperty(ambient, 144, 100);
    world.setProperty(ambient, 145, 900);
    sendUsecodeEvent(ambient, usecodeEvent::FastArea, nullptr, 1, 0);
    sendUsecodeEvent(ambient, usecodeEvent::FastArea, nullptr, 0, 0);
    // With these two extra flag bits, entering the fast area starts no sound; the list below holds
    // just the first item's start and removal.
    Item* asleep = world.add(1255, {10, 20, 30}, Item::flagShown | 0x40000 | 0x100);
    world.setProperty(asleep, 146, 5);
    sendUsecodeEvent(asleep, usecodeEvent::FastArea, nullptr, 1, 0);
    EXPECT_EQ(world.sounds, (std::vector<std::string>{"positional 4 at 10 20 30 range 100 900 volume 100 handle 7",
                                                      "remove positional 7"}));
    EXPECT_EQ(world.getProperty(ambient, 32), 256);

    world.sounds.clear();
    Item* object = solidItem(2996);
    sendUsecodeEvent(object, usecodeEvent::Damage, nullptr, 5, 1);
    EXPECT_EQ(object->type(), 5402);
    EXPECT_TRUE(object->flags() & Item::flagSolid);
    sendUsecodeEvent(object, usecodeEvent::Damage, nullptr, 5, 1);
    EXPECT_EQ(object->type(), 5403);
    EXPECT_FALSE(object->flags() & Item::flagSolid);
    // Each sound names the type the object had before that hit, so it is requested before the type
    // changes. Category 12 is the id the fixture gave to "Hit".
    EXPECT_EQ(world.sounds, (std::vector<std::string>{"item 2996 category 12 loop 0", "item 5402 category 12 loop 0"}));
}

} // namespace
