#pragma once
// Point lights that item behaviours attach to their items while the items are in the fast area.
// A light is built here at the item's world position (the usecode world's, plus an offset), handed to the global light
// manager riding on the item, and owned here until the behaviour removes it (normally when the
// item leaves the fast area). Each light stays with the manager that took it, even while another
// manager is current; lights that manager dropped by itself (their item gone, a cleared or
// destroyed manager) are freed at the next attach or remove.

#include <cstddef>

#include "core/Vector3.h"
#include "scene/LightSource.h"

class Item;

class ItemLights {
public:
    // Replaces the item's light attached here before (and a light of the same base colour that a
    // loaded game restored on the item) with a new one from params, placed at the item's world
    // position plus offset, the offset also kept in the light. Answers the new light, owned here;
    // null without a light manager or a live item, or when the manager does not take the light.
    static LightSource* attach(Item* item, const LightSource::Params& params, const Vector3& offset = Vector3(),
                               bool resetLit = true);
    // Like attach with the flicker of the light set before it is handed over.
    struct Flicker {
        float rate = 0.0f;
        float depth = 0.0f;
        int mode = 0;
        float tint = 0.0f;
    };
    static LightSource* attach(Item* item, const LightSource::Params& params, const Flicker& flicker,
                               const Vector3& offset = Vector3(), bool resetLit = true);
    // Removes the item's light: the one attached here (freed), else the item's first light in the
    // manager (as the manager removes it).
    static void remove(Item* item, bool resetLit = true);
    // The light attached here to the item; null when there is none.
    static LightSource* find(const Item* item);
    // Takes every light attached here out of its manager and frees it.
    static void clear();
    // Lights held here.
    static std::size_t count();
};
