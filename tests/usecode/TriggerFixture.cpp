/*
 * Sets up and tears down the surroundings of a trigger test and builds its scripts, items and
 * models. Process table, log sink, item services, global flags and NPC records are shared by the
 * whole program, so the constructor resets them and the destructor does so again. startSystem may
 * be called repeatedly within one test, while itemWithScript ties an item to a script through its
 * properties.
 */
#include "TriggerFixture.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "talk/GlobalFlags.h"
#include "usecode/TriggerArchiveWriter.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemServices.h"

#include <algorithm>

// The casts cut silently: the opcode and tag class keep 8 bits, the type and operand 16. Bit 15 is
// thus the highest flag an operand can carry.
TriggerCommand cmd(int opcode, int tagClass, int type, int operand)
{
    TriggerCommand c;
    c.opcode = static_cast<std::uint8_t>(opcode);
    c.tagClass = static_cast<std::uint8_t>(tagClass);
    c.targetType = static_cast<std::uint16_t>(type);
    c.operand = static_cast<std::uint16_t>(operand);
    return c;
}

namespace {
// Each type is its own base apart from the two set below. The table ends at type 1999.
std::vector<int> fixtureTypes()
{
    std::vector<int> bases(2000);
    for (int n = 0; n < 2000; ++n)
        bases[static_cast<std::size_t>(n)] = n;
    bases[902] = 900; // a kind of 900
    bases[971] = 1096; // a gate that turns like a door
    return bases;
}
} // namespace

TriggerFixture::TriggerFixture() : TriggerFixture(fixtureTypes()) {}

TriggerFixture::TriggerFixture(const std::vector<int>& baseTypes) : world(baseTypes)
{
    // Processes an earlier test left behind are deleted, not forgotten.
    killAllProcesses();
    initProcessTable();
    GlobalFlags::clear();
    resetNpcTable();
    // The sink captures this fixture and the hooks outlive it, so the destructor must take them
    // all out again.
    setLogSink([this](const char* text) { log.emplace_back(text); });
    // Item uses as the game makes them: the use event and the "Auto-use" sound, recorded.
    autoUseSounds.clear();
    ItemServices& services = ItemServices::get();
    services.dispatchEvent = [](Item* item, int event, Item* other, int value) {
        sendUsecodeEvent(item, event, other, value, 0);
        return 0;
    };
    services.playAutoUseSound = [](Item* item) { autoUseSounds.push_back(item->type()); };
}

TriggerFixture::~TriggerFixture()
{
    // Processes go first, while the trigger system and the world still exist.
    killAllProcesses();
    initProcessTable();
    delete system;
    setLogSink(nullptr);
    ItemServices::get().dispatchEvent = nullptr;
    ItemServices::get().playAutoUseSound = nullptr;
    GlobalFlags::clear();
    resetNpcTable();
}

void TriggerFixture::startSystem(const std::map<int, std::vector<TriggerCommand>>& scripts)
{
    // The old system goes before its archive is written over. The pointer is cleared at once
    // because a failed assertion leaves this function early, and the destructor would otherwise
    // delete the system twice.
    delete system;
    system = nullptr;
    const std::string path = dir.file("triggers.flx");
    ASSERT_TRUE(TriggerArchiveWriter::write(path, scripts, 64));
    system = TriggerSystem::create(path, false);
    ASSERT_NE(system, nullptr);
}

Item* TriggerFixture::itemWithScript(int type, std::uint16_t tag, int which, int id, WorldPoint at)
{
    Item* item = world.add(type, at, Item::flagShown, tag);
    const int property = which < 2 ? 62 : 59;
    const std::uint32_t ids = static_cast<std::uint32_t>(world.getProperty(item, property));
    // Triggers 0 and 1 are the low and high half of property 62, 2 and 3 those of 59. The mask
    // keeps the other half: trigger 3 with id 4 on a value of 3 gives 0x00040003.
    const std::uint32_t mask = which % 2 == 0 ? 0xFFFF0000u : 0xFFFFu;
    const std::uint32_t value = which % 2 == 0 ? static_cast<std::uint32_t>(id) : static_cast<std::uint32_t>(id) << 16;
    world.setProperty(item, property, static_cast<std::int32_t>((ids & mask) | value));
    return item;
}

int TriggerFixture::logged(const std::string& text) const
{
    // Counts matching lines, so text appearing twice in one line counts once.
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

std::unique_ptr<Element> TriggerFixture::modelWithNodes(const std::vector<int>& names)
{
    auto model = std::make_unique<Element>();
    auto* root = new ElementInstance;
    root->nameId = 7;
    model->addNode(root);
    for (int name : names) {
        auto* node = new ElementInstance;
        node->nameId = name;
        // Nodes find their parent by name id, so this must equal the root's.
        node->parentNameId = 7;
        model->addNode(node);
    }
    return model;
}
