/*
 * Picks an animation id for touching, getting or putting from how high the point lies above the
 * NPC's position. The three entry points differ only in the row they hand to pick, which measures
 * the model and lets reachBand choose the column.
 */
#include "npc/ReachAnimations.h"

#include "scene/Element.h"
#include "world/Item.h"

namespace {

constexpr int bands = 7;
constexpr float bandLimits[bands - 1] = {0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 0.95f};

// The middle animation of each band's row (the rows' outer ids are never played).
constexpr int touchRow[bands] = {508, 523, 517, 529, 520, 511, 514};
constexpr int getRow[bands] = {533, 549, 542, 555, 545, 536, 539};
constexpr int putRow[bands] = {558, 573, 567, 579, 570, 561, 564};

int pick(const int (&row)[bands], Item* npc, const Vector3& point)
{
    if (!Item::isLive(npc))
        return row[0];
    const Element* model = npc->getElement();
    // Without a model h is 0, so a point at or above the feet gets band 6 and one below them band
    // 0.
    const float h = model ? model->maximum.z - model->minimum.z : 0.0f;
    return row[reachBand(point.z - static_cast<float>(npc->getWorldPosition().z), h)];
}

} // namespace

int reachBand(float d, float h)
{
    // With h = 100 and d = 50 the limits 10, 20 and 40 are passed and 60 is not, so the band is 3.
    for (int i = 0; i < bands - 1; ++i)
        if (d < h * bandLimits[i])
            return i;
    return bands - 1;
}

int touchAnimation(Item* npc, const Vector3& point) { return pick(touchRow, npc, point); }
int getAnimation(Item* npc, const Vector3& point) { return pick(getRow, npc, point); }
int putAnimation(Item* npc, const Vector3& point) { return pick(putRow, npc, point); }
