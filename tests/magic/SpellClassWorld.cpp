#include "SpellClassWorld.h"

#include "CastClips.h"

#include "core/ProcessTable.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/SpellRegistry.h"
#include "usecode/UsecodeArgs.h"
#include "world/Item.h"
#include "world/Type.h"

std::vector<std::string> SpellClassWorld::effects;
std::vector<std::string> SpellClassWorld::damage;
bool SpellClassWorld::effectsStart = true;

namespace {

SpellClassWorld* current = nullptr;
std::uint32_t clipTime = 0;

std::string typeOf(const Item* item)
{
    return Item::isLive(item) ? std::to_string(item->type()) : "none";
}

Item* startEffect(int effect, int variant, Item* from, Item* to, const int words[4])
{
    std::string line = std::to_string(effect) + " " + std::to_string(variant) + " " + typeOf(from) + " " + typeOf(to);
    if (words[0] != -1)
        line += " " + std::to_string(words[0]);
    SpellClassWorld::effects.push_back(line);
    if (!SpellClassWorld::effectsStart || !Item::isLive(from))
        return nullptr;
    return current->world.add(SpellClassWorld::EffectType, current->world.position(from));
}

Item* effectAtItem(int effect, int variant, Item* at, const int words[4])
{
    return startEffect(effect, variant, at, nullptr, words);
}

void recordDamage(UsecodeArgs* args)
{
    SpellClassWorld::damage.push_back(typeOf(args->item.get()) + " 6 " + std::to_string(args->arg) + " "
                                      + std::to_string(args->value));
}

UsecodeHandler handlers[usecodeEvent::Count] = {};

} // namespace

SpellClassWorld::SpellClassWorld()
{
    current = this;
    effects.clear();
    damage.clear();
    effectsStart = true;
    registerSpellClasses();
    Spell::registerCallbacks();
    SpellEffectStarter::set(startEffect, effectAtItem);
    handlers[usecodeEvent::Damage] = recordDamage;

    writeClipArchive(folder.file("anim.flx"), {makeCastClip(ContactClip, 1000, 100, 7), makeCastClip(SilentClip, 1000, -1)});
    clips = std::make_unique<AnimFileManager>(folder.file("anim.flx"), false);
    clipTime = 1000;
    QOAnimCon::setTickSource([]() { return clipTime; });
}

SpellClassWorld::~SpellClassWorld()
{
    killAllProcesses();
    for (auto& [item, element] : world.elements)
        element->animController = nullptr;
    world.elements.clear();
    controllers.clear();
    QOAnimCon::setTickSource(nullptr);
    SpellEffectStarter::set(nullptr, nullptr);
    for (int n = 0; n < Type::typeCount(); ++n)
        if (Type* type = Type::get(n); type && type->usecodeHandlers == handlers) {
            type->usecodeHandlers = nullptr;
            type->usecodeEvents = 0;
        }
    current = nullptr;
}

void SpellClassWorld::giveModel(Item* item)
{
    setProcessRegistrationEnabled(false);
    controllers.push_back(std::make_unique<QOAnimCon>());
    setProcessRegistrationEnabled(true);
    elements.push_back(std::make_unique<Element>());
    elements.back()->animController = controllers.back().get();
    world.elements[item] = elements.back().get();
}

void SpellClassWorld::advance(int ms)
{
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
