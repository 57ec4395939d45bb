/*
 * Moves an item's model on a circle with a vertical bob, one frame step at a time, around a base
 * position read once when the process is made. The constructor unpacks direction, radius and
 * height from the flag word; run advances phase and angle and places the model, not the item. The
 * process ends through fail once the item is no longer shown. save and load carry the whole
 * motion, so a loaded process goes on from the same point.
 */
#include "usecode/FloatingItem.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "scene/Element.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <cmath>
#include <numbers>

using namespace savefields;

namespace floatingitem {

constexpr int usecodeRunMask = 63;
constexpr float radiansPerMs = 0.0005f;
constexpr float unitsPerStep = 0.2f;

} // namespace floatingitem

FloatingItem::FloatingItem()
{
    setName("FloatingItem");
    procType = type;
    setRunMask(floatingitem::usecodeRunMask);
}

FloatingItem::FloatingItem(std::uint32_t flags, Item* floated) : FloatingItem()
{
    item = floated;
    addItem(floated);
    setMapToCurrent();
    // Below one millisecond: every floating item starts its bob at phase 0.
    phase = static_cast<float>(randomBelow(3000)) / periodMs;
    // Gives a start angle from 0 to just under 1 radian, so items made together need not circle in
    // step.
    angle = static_cast<float>(randomBelow(2000)) * floatingitem::radiansPerMs;
    if (const UsecodeWorld* world = usecodeWorld())
        base = world->position(floated);
    // Flags 0x0A85, for example, give reverse from bit 0x80, radius 5 x 0.2 = 1 and height 10 x
    // 0.2 = 2.
    reverse = (flags & 0x80) != 0;
    radius = static_cast<float>(flags & 0x7F) * floatingitem::unitsPerStep;
    height = static_cast<float>((flags >> 8) & 0x7F) * floatingitem::unitsPerStep;
}

void FloatingItem::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* floated = item.get();
    if (!world || !world->isShown(floated)) {
        fail();
        return;
    }
    const std::uint32_t step = world->frameStep();
    phase += static_cast<float>(step);
    // The loop also copes with a step longer than a period: 2990 plus 20 wraps to 10, and 2990
    // plus 6020 needs three rounds to reach 10. Exactly 3000 is kept, which load accepts too.
    while (phase > periodMs)
        phase -= periodMs;
    float p = phase / periodMs;
    if (reverse) {
        // Mirrors the bob as well as the circle: at phase 750 p is 0.25 and the model stands at
        // +height, reversed it is 0.75 and the model stands at -height.
        p = 1.0f - p;
        angle -= static_cast<float>(step) * floatingitem::radiansPerMs;
    } else {
        angle += static_cast<float>(step) * floatingitem::radiansPerMs;
    }
    Element* model = world->element(floated);
    // Tested only after phase and angle have advanced, so a model coming back into view appears
    // where it would have been.
    if (!model || (model->flags & Element::FlagOffScreen))
        return;
    model->setPosition(Vector3::fromPosition(base)
                       + Vector3(-radius * std::sin(angle), radius * std::cos(angle),
                                 height * std::sin(2.0f * std::numbers::pi_v<float> * p)));
}

int FloatingItem::save(std::FILE* file)
{
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, item.save())
        && writeFloat(file, phase) && writeFloat(file, angle) && writePoint(file, base)
        && writeWord(file, reverse ? 1 : 0) && writeFloat(file, radius) && writeFloat(file, height)
        && writeZeros(file, 4);
    return written ? 1 : 0;
}

int FloatingItem::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    // Everything is read into locals and assigned after the last check, so a bad record leaves the
    // fields of this layer as they were.
    std::uint32_t row = 0;
    float loaded[2] = {};
    WorldPoint loadedBase;
    std::uint32_t loadedReverse = 0;
    float sizes[2] = {};
    if (!readWord(file, version) || version != layerVersion || !readWord(file, row) || !readFloat(file, loaded[0])
        || !readFloat(file, loaded[1]) || !readPoint(file, loadedBase) || !readWord(file, loadedReverse)
        || !readFloat(file, sizes[0]) || !readFloat(file, sizes[1]) || !skipWords(file, 4))
        return 0;
    // NaN needs this test of its own, because it would pass the range comparisons on the phase
    // below.
    for (float value : {loaded[0], loaded[1], sizes[0], sizes[1]})
        if (!std::isfinite(value))
            return 0;
    // A phase far outside its period would take the step loop forever.
    if (loaded[0] < 0.0f || loaded[0] > periodMs || row >= ItemHandleTable::getRowCount())
        return 0;
    item.load(row);
    phase = loaded[0];
    angle = loaded[1];
    base = loadedBase;
    reverse = loadedReverse != 0;
    radius = sizes[0];
    height = sizes[1];
    return 1;
}
