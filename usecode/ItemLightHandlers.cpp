/*
 * Each handler turns an event on an item into a call to ItemLights: an arg of 0 removes the light,
 * any other value builds a LightSource::Params and attaches it. They differ in where the
 * parameters come from: packed item properties, a table of lamp types, or a table of tree types
 * with a fallback row. The configured light can also flicker, and the tree shadow is placed at an
 * offset from its item.
 */
#include "usecode/ItemLightHandlers.h"

#include <array>

#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "usecode/ItemLights.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace {

constexpr std::uint32_t itemFlagLit = 0x4000;

struct ColouredLamp {
    int type;
    int red, green, blue;
    float radius;
    float falloff;
};

constexpr std::array<ColouredLamp, 9> colouredLamps{{
    {4912, 255, 0, 0, 300.0f, 0.0f},
    {4913, 255, 128, 0, 300.0f, 0.0f},
    {4914, 255, 255, 0, 300.0f, 0.0f},
    {4915, 0, 255, 0, 300.0f, 0.0f},
    {4916, 0, 255, 255, 300.0f, 0.0f},
    {4917, 32, 32, 255, 300.0f, 0.0f},
    {4919, 255, 0, 255, 300.0f, 0.0f},
    {4920, 128, 0, 255, 300.0f, 0.0f},
    {4123, 64, 255, 64, 600.0f, 0.5f},
}};

struct TreeShadow {
    std::array<int, 4> types; // 0 ends a short list
    float radius;
    int grey;
    Vector3 offset;
};

// Offsets are in the tree's own frame and are turned with it when the light is attached. Each type
// stands in one row only, so the order of the rows does not matter.
const std::array<TreeShadow, 8> treeShadows{{
    {{2007, 2008, 3661, 3662}, 450.0f, 140, Vector3(0, 0, 250)},
    {{2009, 4918, 0, 0}, 450.0f, 140, Vector3(0, 150, 250)},
    {{2012, 0, 0, 0}, 450.0f, 140, Vector3(-400, 0, 250)},
    {{2359, 3339, 0, 0}, 600.0f, 140, Vector3(0, 0, 250)},
    {{3372, 0, 0, 0}, 900.0f, 110, Vector3(0, 0, 250)},
    {{3464, 0, 0, 0}, 900.0f, 110, Vector3(-150, 0, 250)},
    {{3485, 4272, 4273, 0}, 800.0f, 140, Vector3(0, 0, 250)},
    {{4274, 0, 0, 0}, 900.0f, 140, Vector3(0, 0, 250)},
}};
const TreeShadow otherTree{{0, 0, 0, 0}, 600.0f, 140, Vector3(0, 0, 250)};
constexpr std::uint32_t shadowFlags = 0x1A;

} // namespace

void attachConfiguredLight(UsecodeArgs* args)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!item || !world)
        return;
    if (args->arg == 0) {
        ItemLights::remove(item);
        return;
    }
    std::int32_t colour = world->getProperty(item, 33);
    std::int32_t shape = world->getProperty(item, 34);
    const std::int32_t flicker = world->getProperty(item, 35);
    // All three must be 0: a nonzero flicker word alone is enough to keep the colour and shape as
    // they are. The default shape of 400 sets none of the bits 21 to 23, so that light is steady.
    if (colour == 0 && shape == 0 && flicker == 0) {
        colour = 0xFFFFFF;
        shape = 400;
    }
    const bool flickers = (shape & 0x800000) != 0;
    LightSource::Params params;
    params.red = (colour >> 16) & 0xFF;
    params.green = (colour >> 8) & 0xFF;
    params.blue = colour & 0xFF;
    // The low 12 bits limit the radius to 4095; a shape of 0x80012C is a flickering light of
    // radius 300.
    params.radius = static_cast<float>(shape & 0xFFF);
    params.falloff = (shape & 0x200000) ? 1.0f : 0.0f;
    params.flags = ((shape & 0x200000) ? LightSource::Negative : 0u) | ((shape & 0x400000) ? LightSource::Highlight : 0u) |
                   (flickers ? LightSource::Animated : LightSource::Static) |
                   ((item->flags() & itemFlagLit) ? LightSource::ScaledReach : 0u);
    world->setProperty(item, 32, 256);
    ItemLights::Flicker effect;
    // Without bit 23 property 35 is not decoded and the effect keeps its defaults. With it, 0x9914
    // gives rate 2.0 (20 tenths), depth 0.25 (25 hundredths) and mode 1.
    if (flickers) {
        effect.rate = static_cast<float>(flicker & 0xFF) * 0.1f;
        effect.depth = static_cast<float>((flicker >> 8) & 0x7F) * 0.01f;
        effect.mode = (flicker >> 15) & 0x7F;
    }
    ItemLights::attach(item, params, effect);
}

void attachColouredLight(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!item)
        return;
    if (args->arg == 0) {
        ItemLights::remove(item);
        return;
    }
    // A type that reaches this handler through its parent chain without a row of its own gets no light.
    for (const ColouredLamp& lamp : colouredLamps)
        if (lamp.type == item->type()) {
            // The flags are not set here, so a lamp keeps those that Params starts with.
            LightSource::Params params;
            params.red = lamp.red;
            params.green = lamp.green;
            params.blue = lamp.blue;
            params.radius = lamp.radius;
            params.falloff = lamp.falloff;
            ItemLights::attach(item, params);
            return;
        }
}

void attachTreeShadow(UsecodeArgs* args)
{
    Item* item = args->item.get();
    const UsecodeWorld* world = usecodeWorld();
    if (!item || !world || !world->treeShadows())
        return;
    if (args->arg == 0) {
        ItemLights::remove(item);
        return;
    }
    // Starts at the fallback, so a tree type without a row still gets a shadow, unlike a lamp type
    // without one.
    const TreeShadow* row = &otherTree;
    for (const TreeShadow& shadow : treeShadows)
        for (int type : shadow.types)
            if (type != 0 && type == item->type())
                row = &shadow;
    LightSource::Params params;
    // Equal parts of red, green and blue make a neutral grey.
    params.red = params.green = params.blue = row->grey;
    params.radius = row->radius;
    params.falloff = 0.0f;
    params.flags = shadowFlags;
    Vector3 offset;
    // Turns the offset by the tree's orientation, so that the 400 units along negative x of type
    // 2012 stay on the same side of the tree however it is placed.
    world->orientation(item).toMatrix().transform(row->offset, offset);
    ItemLights::attach(item, params, offset);
}
