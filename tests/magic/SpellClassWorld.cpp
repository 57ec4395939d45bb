/*
 * Answers the effect requests and damage events of real spell classes with plain test items and
 * text logs. The constructor hooks free functions into SpellEffectStarter; they log a request
 * first and then return an item from the current fixture's world, or null. Cast clips come from an
 * archive written to a temporary folder, and their time moves only through advance, which runs the
 * controllers before the processes. The logs, the hooks and the current pointer are shared
 * statics, so one fixture can live at a time: its constructor resets them and its destructor
 * unhooks them.
 */
#include "SpellClassWorld.h"

#include "CastClips.h"

#include "core/ProcessTable.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/SpellRegistry.h"
#include "world/Item.h"
#include "world/Type.h"
#include "world/UsecodeArgs.h"

#include <cmath>

std::vector<std::string> SpellClassWorld::effects;
std::vector<std::string> SpellClassWorld::damage;
bool SpellClassWorld::effectsStart = true;
std::map<const Item*, Vector3> SpellClassWorld::velocities;

namespace {

SpellClassWorld* current = nullptr;
std::uint32_t clipTime = 0;

// Gives "none" for a null or dead item, so a log line keeps its number of fields.
std::string typeOf(const Item* item)
{
    return Item::isLive(item) ? std::to_string(item->type()) : "none";
}

// The effects whose main particle drives one of the items the effect was given, as the game's
// factory builds them: a variant of -1 stands for every variant.
struct DrivenItem {
    int effect;
    int variant;
    bool target; // the item the effect goes to; else the one it starts from
};
constexpr DrivenItem drivenItems[] = {
    {12, -1, false}, {26, 3, false}, {26, 4, false}, {26, 7, false}, {39, -1, false}, {42, 5, false},
    {139, -1, false}, {142, 5, false}, {21, 2, true}, {22, -1, true}, {31, 5, true}, {38, 5, true}, {138, 5, true},
};

// Logs before it checks anything, so a refused start still leaves its line. A first word of -1
// means no words: effect 12, variant 0, from an item of type 20 to nothing logs "12 0 20 none",
// and a first word of 5 adds " 5".
Item* startEffect(int effect, int variant, Item* from, Item* to, const int words[4])
{
    std::string line = std::to_string(effect) + " " + std::to_string(variant) + " " + typeOf(from) + " " + typeOf(to);
    if (words[0] != -1)
        line += " " + std::to_string(words[0]);
    SpellClassWorld::effects.push_back(line);
    if (!SpellClassWorld::effectsStart || !Item::isLive(from))
        return nullptr;
    return SpellClassWorld::effectItem(current->world, effect, variant, from, to);
}

Item* effectAtItem(int effect, int variant, Item* at, const int words[4])
{
    return startEffect(effect, variant, at, nullptr, words);
}

// Rounds to whole units, so a float such as 99.9999 logs as 100 and expected strings stay exact.
std::string pointText(const Vector3& p)
{
    return std::to_string(static_cast<int>(std::lround(p.x))) + " " + std::to_string(static_cast<int>(std::lround(p.y))) +
           " " + std::to_string(static_cast<int>(std::lround(p.z)));
}

// The starting item is ignored, dead or not. The words become the velocity in thousandths: 250, 0,
// -500 are stored as (0.25, 0, -0.5) for effectVelocity to find.
Item* effectToPoint(int effect, int variant, Item*, const Vector3& to, const int words[4])
{
    SpellClassWorld::effects.push_back(std::to_string(effect) + " " + std::to_string(variant) + " at " + pointText(to) +
                                       " " + std::to_string(words[0]) + " " + std::to_string(words[1]) + " " +
                                       std::to_string(words[2]));
    if (!SpellClassWorld::effectsStart)
        return nullptr;
    Item* made = current->world.add(SpellClassWorld::EffectType, WorldPoint(to));
    SpellClassWorld::velocities[made] =
        Vector3(static_cast<float>(words[0]), static_cast<float>(words[1]), static_cast<float>(words[2])) * 0.001f;
    return made;
}

// Here the target must be live, not the starting item. No velocity is stored, so effectVelocity
// answers zero for the new item.
Item* effectToItemAt(int effect, int variant, Item* from, Item* to, const Vector3& at, const int[4])
{
    SpellClassWorld::effects.push_back(std::to_string(effect) + " " + std::to_string(variant) + " " + typeOf(from) +
                                       " " + typeOf(to) + " at " + pointText(at));
    if (!SpellClassWorld::effectsStart || !Item::isLive(to))
        return nullptr;
    return current->world.add(SpellClassWorld::EffectType, WorldPoint(at));
}

Vector3 effectVelocity(Item* item)
{
    auto it = SpellClassWorld::velocities.find(item);
    return it == SpellClassWorld::velocities.end() ? Vector3() : it->second;
}

void recordDamage(UsecodeArgs* args)
{
    SpellClassWorld::damage.push_back(typeOf(args->item.get()) + " 6 " + std::to_string(args->arg) + " "
                                      + std::to_string(args->value));
}

// One table serves all types that are listened to, which also lets the destructor recognise those
// types by this pointer.
UsecodeHandler handlers[usecodeEvent::Count] = {};

} // namespace

// The first matching row decides. Effect 26 with variant 4 answers the from item if it is live and
// shown; variant 5 matches no row and gets a new plain item. That item takes its place from the
// from item, so from must be an item of the world.
Item* SpellClassWorld::effectItem(FakeUsecodeWorld& items, int effect, int variant, Item* from, Item* to)
{
    for (const DrivenItem& d : drivenItems)
        if (d.effect == effect && (d.variant == -1 || d.variant == variant)) {
            // A particle drives only a shown item; without one it is an item of its own.
            Item* driven = d.target ? to : from;
            if (Item::isLive(driven) && (driven->flags() & Item::flagShown))
                return driven;
            break;
        }
    return items.add(EffectType, items.position(from));
}

SpellClassWorld::SpellClassWorld()
{
    // Set before the hooks go in, because the starters add their items through this pointer.
    current = this;
    effects.clear();
    damage.clear();
    effectsStart = true;
    registerSpellClasses();
    Spell::registerCallbacks();
    velocities.clear();
    SpellEffectStarter::set(startEffect, effectAtItem);
    SpellEffectStarter::setPointAndVelocity(effectToPoint, effectVelocity);
    SpellEffectStarter::setItemToItemAt(effectToItemAt);
    handlers[usecodeEvent::Damage] = recordDamage;

    // The archive must be on disk before the manager opens it.
    writeClipArchive(folder.file("anim.flx"), {makeCastClip(ContactClip, 1000, 100, 7), makeCastClip(SilentClip, 1000, -1)});
    clips = std::make_unique<AnimFileManager>(folder.file("anim.flx"), false);
    clipTime = 1000;
    QOAnimCon::setTickSource([]() { return clipTime; });
}

SpellClassWorld::~SpellClassWorld()
{
    // Spells go first, while the items, models and hooks they may use still exist. The elements
    // then let go of their controllers before those are destroyed.
    killAllProcesses();
    for (auto& [item, element] : world.elements)
        element->animController = nullptr;
    world.elements.clear();
    controllers.clear();
    QOAnimCon::setTickSource(nullptr);
    SpellEffectStarter::set(nullptr, nullptr);
    SpellEffectStarter::setPointAndVelocity(nullptr, nullptr);
    SpellEffectStarter::setItemToItemAt(nullptr);
    // Types outlive the fixture, so a handler left on one would go on recording in later tests.
    // Types with another handler table are left alone.
    for (int n = 0; n < Type::typeCount(); ++n)
        if (Type* type = Type::get(n); type && type->usecodeHandlers == handlers) {
            type->usecodeHandlers = nullptr;
            type->usecodeEvents = 0;
        }
    current = nullptr;
}

void SpellClassWorld::giveModel(Item* item)
{
    // Keeps the controller out of the process table: the vector owns it and advance runs it, so
    // neither runProcesses nor killAllProcesses may reach it.
    setProcessRegistrationEnabled(false);
    controllers.push_back(std::make_unique<QOAnimCon>());
    setProcessRegistrationEnabled(true);
    elements.push_back(std::make_unique<Element>());
    elements.back()->animController = controllers.back().get();
    world.elements[item] = elements.back().get();
}

void SpellClassWorld::advance(int ms)
{
    // The time moves first and the controllers run next, so a contact event that falls due is
    // delivered before the spells run in the same call.
    clipTime += static_cast<std::uint32_t>(ms);
    for (auto& controller : controllers)
        controller->run();
    runProcesses();
}

Item* SpellClassWorld::itemBasedOn(int base, WorldPoint at)
{
    const int number = nextType++;
    Type* type = Type::get(number);
    type->baseType = static_cast<std::uint16_t>(base);
    // The handler goes on the base type, not on the new one, so the damage of an item based on it
    // is found through its base.
    listen(base);
    return world.add(number, at);
}

void SpellClassWorld::listen(int number)
{
    if (Type* type = Type::get(number)) {
        type->usecodeHandlers = handlers;
        type->usecodeEvents = 1u << usecodeEvent::Damage;
    }
}
