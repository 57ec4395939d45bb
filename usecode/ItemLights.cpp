#include "usecode/ItemLights.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/WorldPoint.h"
#include "scene/LightManager.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace {

// The manager the light was handed to: a private manager may be current a while (the still
// scene's), and the light stays in the one that took it.
struct Entry {
    ItemHandle item;
    std::unique_ptr<LightSource> light;
    LightManager* manager = nullptr;
};

bool heldByManager(const Entry& e)
{
    return LightManager::isLive(e.manager) && e.manager->contains(e.light.get());
}

// Never destroyed: the entries hold item handles, which may not outlive the handle table; the
// game clears the list while the table lives.
std::vector<Entry>& entries()
{
    static auto* list = new std::vector<Entry>;
    return *list;
}

// Frees the lights their manager no longer refers to (or that outlived it).
void prune()
{
    auto& list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return !heldByManager(e); }), list.end());
}

// Takes the entry's light out of its manager.
void withdraw(const Entry& e, bool resetLit)
{
    if (LightManager::isLive(e.manager))
        e.manager->removeLight(e.light.get(), resetLit);
}

std::vector<Entry>::iterator findEntry(const Item* item)
{
    auto& list = entries();
    return std::find_if(list.begin(), list.end(), [item](const Entry& e) { return e.item.get() == item; });
}

} // namespace

LightSource* ItemLights::attach(Item* item, const LightSource::Params& params, const Vector3& offset, bool resetLit)
{
    return attach(item, params, Flicker{}, offset, resetLit);
}

LightSource* ItemLights::attach(Item* item, const LightSource::Params& params, const Flicker& flicker,
                                const Vector3& offset, bool resetLit)
{
    if (!lightManager || !Item::isLive(item))
        return nullptr;
    remove(item, false);
    ItemHandle handle(item);
    // A light a loaded game restored on the item stands for the one made here.
    if (LightSource* restored = lightManager->findItemLight(handle.getIndex(), params.red, params.green, params.blue);
        restored && lightManager->ownsLight(restored))
        lightManager->removeLight(restored, false);

    auto light = std::make_unique<LightSource>(params);
    light->setFlickerRate(flicker.rate);
    light->setFlickerDepth(flicker.depth);
    light->setFlickerMode(flicker.mode);
    light->setFlickerTint(flicker.tint);
    light->setOffset(offset);
    const UsecodeWorld* world = usecodeWorld();
    light->setPosition(Vector3::fromPosition(world ? world->position(item) : item->getWorldPosition()) + offset);
    lightManager->addLight(light.get(), handle.getIndex(), resetLit);
    if (!lightManager->contains(light.get()))
        return nullptr;
    LightSource* added = light.get();
    entries().push_back({std::move(handle), std::move(light), lightManager});
    return added;
}

void ItemLights::remove(Item* item, bool resetLit)
{
    prune();
    if (!item)
        return;
    if (auto it = findEntry(item); it != entries().end()) {
        withdraw(*it, resetLit);
        entries().erase(it);
        return;
    }
    if (lightManager && Item::isLive(item)) {
        const ItemHandle handle(item);
        lightManager->removeItemLight(handle.getIndex(), resetLit);
    }
}

LightSource* ItemLights::find(const Item* item)
{
    prune();
    auto it = findEntry(item);
    return it != entries().end() ? it->light.get() : nullptr;
}

void ItemLights::clear()
{
    for (const Entry& e : entries())
        withdraw(e, false);
    entries().clear();
}

std::size_t ItemLights::count()
{
    prune();
    return entries().size();
}
