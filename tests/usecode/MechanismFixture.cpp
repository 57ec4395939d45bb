/*
 * Builds and tears down the shared state the mechanism tests run against: the process table, the
 * story flags, the usecode tables and the mechanism hooks. The trigger hook captures nothing and
 * reaches the running fixture through a file-level pointer, so one fixture at a time can record.
 * Events go in through send, frames lets the processes run, and firedOn filters the recorded
 * triggers.
 */
#include "MechanismFixture.h"

#include "talk/GlobalFlags.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"

namespace {

std::vector<int> ownBases()
{
    std::vector<int> bases(6000);
    for (int n = 0; n < 6000; ++n)
        bases[static_cast<std::size_t>(n)] = n;
    return bases;
}

MechanismFixture* current = nullptr;

} // namespace

Item* MechanismWorld::createItem(int type, const WorldPoint& point, const Quaternion& orientation,
                                 std::uint32_t flags)
{
    Item* made = FakeUsecodeWorld::createItem(type, point, orientation, flags);
    made->setFlags(made->flags() | Item::flagShown);
    return made;
}

MechanismFixture::MechanismFixture() : world(ownBases())
{
    killAllProcesses();
    initProcessTable();
    GlobalFlags::clear();
    handlers = buildUsecodeTables();
    // The recording hook is set after this call, so it stands whatever the install puts there.
    installMechanismUsecode();
    current = this;
    MechanismHooks::get().fireTrigger = [](Item* item, int which, int label) {
        current->fired.push_back({item, which, label});
    };
}

MechanismFixture::~MechanismFixture()
{
    killAllProcesses();
    initProcessTable();
    // Assigning a default object also drops hooks set by derived fixtures.
    MechanismHooks::get() = MechanismHooks{};
    current = nullptr;
    GlobalFlags::clear();
}

void MechanismFixture::send(Item* item, int event, Item* other, int arg, int value)
{
    sendUsecodeEvent(item, event, other, arg, value);
}

void MechanismFixture::frames(int n)
{
    for (int i = 0; i < n; ++i)
        runProcesses();
}

std::vector<int> MechanismFixture::firedOn(const Item* item) const
{
    std::vector<int> which;
    for (const Fired& f : fired)
        if (f.item == item)
            which.push_back(f.which);
    return which;
}

Item* MechanismFixture::avatar(WorldPoint at)
{
    Item* made = world.add(0, at);
    world.avatarItem = made;
    return made;
}
