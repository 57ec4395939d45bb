/*
 * Owns lights on behalf of one user and pairs each with the manager it was given to. Every way
 * out, destructor included, goes through withdraw first and frees the light afterwards, because
 * the manager still reads the light while removing it.
 */
#include "scene/HeldLights.h"

#include "scene/LightManager.h"
#include "scene/LightSource.h"

#include <algorithm>

HeldLights::~HeldLights()
{
    clear();
}

LightSource* HeldLights::keep(std::unique_ptr<LightSource> light, LightManager* manager)
{
    if (!light)
        return nullptr;
    held_.push_back({std::move(light), manager});
    return held_.back().light.get();
}

bool HeldLights::holds(const LightSource* light) const
{
    return std::any_of(held_.begin(), held_.end(), [light](const Held& h) { return h.light.get() == light; });
}

bool HeldLights::remove(const LightSource* light, bool resetLit)
{
    const auto it = std::find_if(held_.begin(), held_.end(), [light](const Held& h) { return h.light.get() == light; });
    if (it == held_.end())
        return false;
    withdraw(*it, resetLit);
    held_.erase(it);
    return true;
}

void HeldLights::clear()
{
    for (const Held& h : held_)
        withdraw(h, false);
    held_.clear();
}

void HeldLights::withdraw(const Held& held, bool resetLit)
{
    // The light must have been handed over without ownership, since a manager that owns its entry
    // deletes the light in removeLight.
    if (LightManager::isLive(held.manager))
        held.manager->removeLight(held.light.get(), resetLit);
}
