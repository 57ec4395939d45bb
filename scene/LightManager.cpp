/*
 * Keeps a scene's lights in two lists, point lights roughly ordered by distance from the view's
 * target and ambient ones apart, and decides which meshes must be lit again. A change to a light
 * marks the meshes it can reach through invalidateAroundLight, which walks the view's draw list
 * and so does nothing without a view. lightElement later lights the marked meshes and clears the
 * mark, spreading the work over several frames. update re-sorts the lights, moves those riding on
 * items and turns the work counted by lightElement into the next budget. Each list entry records
 * whether the manager owns its light.
 */
#include "scene/LightManager.h"

#include <algorithm>
#include <cmath>

#include "scene/DrawClock.h"
#include "scene/Element.h"
#include "core/SaveFields.h"
#include "scene/WorldView.h"

// The manager made last is the current one. Destroying the current manager leaves null here, not
// the one before it.
LightManager* lightManager = nullptr;

namespace {

struct QualityRow {
    int lightQuality, skipFrames, qualityLevel, moveDelta;
};

// Rows 0 to 53 are a mixed-radix number: index / 27 picks the light quality, then three base-3
// digits pick skip, level and move delta. Index 32 gives quality 3, skip 5, level 2, delta 2. Rows
// 54 to 56 stand outside the scheme and differ only in the delta.
QualityRow qualityRow(int index)
{
    if (index >= 54)
        return {3, 1, 0, index == 54 ? 100 : index == 55 ? 50 : 2};
    static constexpr int skips[] = {5, 3, 1};
    static constexpr int levels[] = {1, 2, 4};
    static constexpr int deltas[] = {100, 50, 2};
    return {2 + index / 27, skips[index / 9 % 3], levels[index / 3 % 3], deltas[index % 3]};
}

// Lights a save may hold; more is taken for damage.
constexpr std::int32_t MaxSavedLights = 100000;

// Never destroyed: managers may be destroyed late at exit.
std::vector<const LightManager*>& liveManagers()
{
    static auto* managers = new std::vector<const LightManager*>;
    return *managers;
}

} // namespace

LightManager::LightManager() : vertexScratch_(ScratchSize), cornerScratch_(ScratchSize)
{
    resetOptions();
    liveManagers().push_back(this);
    lightManager = this;
}

LightManager::~LightManager()
{
    removeAll();
    std::erase(liveManagers(), this);
    if (lightManager == this)
        lightManager = nullptr;
}

bool LightManager::isLive(const LightManager* manager)
{
    // The pointer is only compared, not followed, so a holder can ask about a manager that may
    // have gone.
    return manager && std::find(liveManagers().begin(), liveManagers().end(), manager) != liveManagers().end();
}

void LightManager::resetOptions()
{
    ambientColour[0] = 5;
    ambientColour[1] = 5;
    ambientColour[2] = 10;
    lightQuality = 3;
    maxCount = 100;
    qualityLevel = 0;
    skipFrames = avatarSkipFrames = currentSkip = 1;
    moveDelta = 2.0f;
    flickerEnabled = 0;
    flickerRange = 500;
    waterShading = 1;
    highlightEnabled = 1;
    flatOverride = smoothAll = mergedLists = 0;
    reservedWord = 0;
    pointLightsEnabled = 1;
    std::fill(colourScale, colourScale + 3, 0.0f);
    frameCounter = 0;
    // Row 56 of qualityRow holds the same quality 3, skip 1, level 0 and delta 2 as set above; the
    // two must change together.
    qualityIndex = 56;
    windowTotal = windowAccumulator = litThisFrame = budgetPerFrame = 0;
    radiusScale[0] = radiusScale[1] = 1.0f;
}

void LightManager::applySettings(const LightingSettings& s)
{
    // Kept so that load can put the running game's settings back over those of a save.
    settings_ = s;
    flickerEnabled = s.flicker;
    flickerRange = s.flickerRange;
    maxCount = s.maxCount;
    // The setting counts the frames left out between two lightings, while the member is the
    // period: 0 becomes 1 (every frame), 2 becomes 3. The member is used as a divisor and must not
    // fall below 1.
    skipFrames = std::max(1, s.skipFrames + 1);
    avatarSkipFrames = std::max(1, s.avatarSkipFrames + 1);
    moveDelta = s.moveDelta;
    lightQuality = s.lightQuality;
    waterShading = s.waterShading;
}

float LightManager::effectiveRadius(const LightSource& light) const
{
    if (!(light.flags & LightSource::ScaledReach))
        return light.radius;
    // Scale 0 stretches ordinary lights and scale 1 negative ones; lights without ScaledReach keep
    // their own radius.
    return light.radius * radiusScale[(light.flags & LightSource::Negative) ? 1 : 0];
}

float LightManager::distanceToTarget(const LightSource& light) const
{
    if (!view_ || light.isAmbient())
        return 0.0f;
    return (light.position - view_->target()).length();
}

void LightManager::addLight(LightSource* light, std::uint32_t item, bool resetLit)
{
    // A light whose item is 0 or not live is not listed. The caller keeps ownership either way,
    // unlike with adoptLight.
    if (!light || !attachToItem(*light, item))
        return;
    insertSorted({light, distanceToTarget(*light), false}, resetLit);
}

bool LightManager::attachToItem(LightSource& light, std::uint32_t item) const
{
    if (item == 0 || !hooks_.isLive || !hooks_.isLive(item))
        return false;
    light.holdItem(item);
    light.flags |= LightSource::ItemAttached;
    const Vector3& p = light.position;
    // A position whose parts all lie within 0.01 of zero counts as unset and is taken from the
    // item; 0.009 truncates to 0, 0.02 to 2. Any other position stands until update moves the
    // light.
    if (std::trunc(p.x * 100.0f) == 0.0f && std::trunc(p.y * 100.0f) == 0.0f && std::trunc(p.z * 100.0f) == 0.0f &&
        hooks_.position)
        light.position = hooks_.position(item) + light.offset;
    return true;
}

void LightManager::adoptLight(LightSource* light, std::uint32_t item, bool resetLit)
{
    if (!light)
        return;
    // Ownership passes with the call, so a light that cannot be attached is deleted here and the
    // caller's pointer is then dead.
    if (!attachToItem(*light, item)) {
        delete light;
        return;
    }
    insertSorted({light, distanceToTarget(*light), true}, resetLit);
}

void LightManager::addFreeLight(LightSource* light, bool resetLit)
{
    if (light)
        insertSorted({light, distanceToTarget(*light), false}, resetLit);
}

void LightManager::insertSorted(LightListEntry entry, bool resetLit)
{
    if (entry.light->isAmbient()) {
        entry.distance = 0.0f;
        ambientList_.push_front(entry);
        invalidateAroundLight(entry.light, resetLit, 0);
        return;
    }
    int passed = 0;
    auto it = pointList_.begin();
    // The strict comparison puts a new light in front of others at the same distance. Without a
    // view all new distances are 0.
    while (it != pointList_.end() && it->distance < entry.distance) {
        ++it;
        ++passed;
    }
    pointList_.insert(it, entry);
    // Only a light landing among the first maxCount entries causes relighting: with maxCount 100,
    // one that passes 99 others does, one that passes 100 does not.
    if (passed < maxCount)
        invalidateAroundLight(entry.light, resetLit, 0);
}

bool LightManager::eraseLight(std::list<LightListEntry>& list, std::list<LightListEntry>::iterator it, bool resetLit,
                              bool deleteLight)
{
    LightSource* light = it->light;
    // Must come before the erase and delete, since it reads the light's position, radius and
    // flags. The owned flag is likewise copied out before its entry goes.
    invalidateAroundLight(light, resetLit, 0);
    const bool owned = it->owned;
    list.erase(it);
    light->releaseItem();
    if (deleteLight || owned)
        delete light;
    return true;
}

void LightManager::removeItemLight(std::uint32_t item, bool resetLit)
{
    if (item == 0)
        return;
    for (auto* list : {&pointList_, &ambientList_})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->light->item == item) {
                // Removes a single light, the first match with point lights searched before
                // ambient ones. The erase invalidates the iterator, so the loop has to end here.
                eraseLight(*list, it, resetLit, false);
                return;
            }
}

void LightManager::removeLightByColour(std::uint32_t item, int r, int g, int b, bool resetLit)
{
    if (item == 0)
        return;
    for (auto* list : {&pointList_, &ambientList_})
        for (auto it = list->begin(); it != list->end(); ++it) {
            const std::uint8_t* c = it->light->baseColour;
            if (it->light->item == item && c[0] == r && c[1] == g && c[2] == b) {
                // Passing true deletes the light even when its entry is not owned, so a light that
                // something else owns must not be removed this way.
                eraseLight(*list, it, resetLit, true);
                return;
            }
        }
}

void LightManager::removeLight(LightSource* light, bool resetLit)
{
    for (auto* list : {&pointList_, &ambientList_})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->light == light) {
                LightSource* l = it->light;
                // The meshes in reach are marked while the light still exists; an unowned light is
                // left to its owner.
                invalidateAroundLight(l, resetLit, 0);
                if (it->owned)
                    delete l;
                list->erase(it);
                return;
            }
}

LightSource* LightManager::findItemLight(std::uint32_t item, int r, int g, int b) const
{
    if (item == 0)
        return nullptr;
    // A single -1 switches off the whole colour test, not just its own channel.
    const bool any = r == -1 || g == -1 || b == -1;
    for (const auto* list : {&pointList_, &ambientList_})
        for (const LightListEntry& e : *list) {
            const std::uint8_t* c = e.light->baseColour;
            if (e.light->item == item && (any || (c[0] == r && c[1] == g && c[2] == b)))
                return e.light;
        }
    return nullptr;
}

bool LightManager::contains(const LightSource* light) const
{
    for (const auto* list : {&pointList_, &ambientList_})
        for (const LightListEntry& e : *list)
            if (e.light == light)
                return true;
    return false;
}

// Stores the factors without marking any mesh. The answer tells the caller whether some listed
// light has both bits of 0x18 set.
bool LightManager::setSkyFactors(float dimness, float daylight)
{
    skyFactors_[0] = dimness;
    skyFactors_[1] = daylight;
    for (const auto* list : {&pointList_, &ambientList_})
        for (const LightListEntry& e : *list)
            if ((e.light->flags & 0x18) == 0x18)
                return true;
    return false;
}

bool LightManager::ownsLight(const LightSource* light) const
{
    for (const auto* list : {&pointList_, &ambientList_})
        for (const LightListEntry& e : *list)
            if (e.light == light)
                return e.owned;
    return false;
}

void LightManager::removeAll()
{
    // Drops the lists without marking meshes for relighting; lights that are not owned are merely
    // forgotten.
    for (auto* list : {&pointList_, &ambientList_}) {
        for (LightListEntry& e : *list)
            if (e.owned)
                delete e.light;
        list->clear();
    }
}

void LightManager::update()
{
    update(DrawClock::now());
}

void LightManager::update(std::uint32_t now)
{
    // 1. Distances and one bubble pass toward the tail.
    for (LightListEntry& e : pointList_)
        e.distance = distanceToTarget(*e.light);
    std::vector<LightListEntry> v(pointList_.begin(), pointList_.end());
    // One pass carries a far light all the way to the tail but brings a near one forward by a
    // single place per update: 5, 9, 3, 7 becomes 5, 3, 7, 9. The order is therefore approximate
    // until enough updates have run.
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        if (v[i].distance > v[i + 1].distance) {
            std::swap(v[i], v[i + 1]);
            // This swap crosses the maxCount boundary: with maxCount 100 it exchanges entries 99
            // and 100, so one light enters the counted range and another leaves it. The
            // surroundings of both need relighting.
            if (static_cast<std::int64_t>(i) + 1 == maxCount) {
                invalidateAroundLight(v[i].light, false, 0);
                invalidateAroundLight(v[i + 1].light, false, 0);
            }
        }
    pointList_.assign(v.begin(), v.end());
    // 2. Flicker.
    const bool mayFlicker = flickerEnabled && skipFrames == 1 && avatarSkipFrames == 1 && lightQuality == 3;
    // Flicker is allowed only at quality 3 with no frames skipped, and for lights nearer than
    // flickerRange. updateFlicker is still called with false for the others, and its answer
    // decides whether meshes are marked.
    for (LightListEntry& e : pointList_)
        if (e.light->updateFlicker(mayFlicker && e.distance < static_cast<float>(flickerRange), now))
            invalidateAroundLight(e.light, false, 0);
    for (LightListEntry& e : ambientList_)
        e.light->updateFlicker(false, now);
    // 3. Riding lights.
    for (auto* list : {&pointList_, &ambientList_}) {
        for (auto it = list->begin(); it != list->end();) {
            LightSource* light = it->light;
            if (!(light->flags & LightSource::ItemAttached)) {
                ++it;
                continue;
            }
            // A light whose item has gone leaves the list. Without an isLive hook every attached
            // light counts as such.
            if (light->item == 0 || !hooks_.isLive || !hooks_.isLive(light->item)) {
                removeLight(light, false);
                // removeLight erased the entry that the iterator stood on, so the scan restarts.
                // It ends because each restart follows a removal.
                it = list->begin();
                continue;
            }
            Vector3 offset = light->offset;
            if ((light->flags & LightSource::FollowsOrientation) && hooks_.orientation)
                offset = hooks_.orientation(light->item).toMatrix() * offset;
            const Vector3 p = (hooks_.position ? hooks_.position(light->item) : light->position) + offset;
            // Movement is measured from the last position taken, so slow drift adds up: with
            // moveDelta 2, steps of 0.8 move the light at the third step (2.4). Smaller shifts
            // cost no relighting.
            if ((p - light->position).length() > moveDelta) {
                light->position = p;
                invalidateAroundLight(light, false, 0);
            }
            ++it;
        }
    }
    // 4. Budget.
    windowAccumulator += litThisFrame;
    litThisFrame = 0;
    // A window closes every skipFrames updates and its work is averaged into the budget. With
    // skipFrames 3 it closes at frameCounter 2, 5, 8, and 900 units of work give a budget of 300
    // per frame.
    if ((frameCounter + 1) % static_cast<std::uint32_t>(std::max(1, skipFrames)) == 0) {
        windowTotal = windowAccumulator;
        budgetPerFrame = windowAccumulator / static_cast<std::uint32_t>(std::max(1, skipFrames));
        windowAccumulator = 0;
    }
    ++frameCounter;
}

// Walks the element's nodes and lights the current mesh of each one that is due. A mesh is due
// when it is marked pending or its litFrame is 0, which stands for not lit yet or forced.
int LightManager::lightElement(Element& element)
{
    const int itemType = hooks_.elementItemType ? hooks_.elementItemType(element) : -1;
    // Item type 0 has its own skip period. Without the type hook the type is -1 and the general
    // period applies.
    currentSkip = std::max(1, itemType == 0 ? avatarSkipFrames : skipFrames);
    const std::uint32_t skip = static_cast<std::uint32_t>(currentSkip);
    float waterLevel = 0.0f;
    float waterDepth = 0.0f;
    const int water = waterState(element, waterLevel, waterDepth);
    int work = 0;
    std::list<LightListEntry> merged;
    const std::list<LightListEntry>* lights = nullptr;
    for (ElementInstance* node = element.root(); node; node = node->flatNext) {
        Mesh* mesh = node->mesh();
        if (!mesh)
            continue;
        // The counter restarts at 0 on load and reset, so a stamp from before that would lie in
        // the future; such a mesh counts as unlit.
        if (mesh->litFrame > frameCounter)
            mesh->litFrame = 0;
        const bool stale = mesh->flags & Mesh::RelightPending;
        // A pending mesh is lit at most once per window of skip frames. With skip 3, one lit in
        // frame 4 waits through frame 5 (4 / 3 and 5 / 3 are both 1) and may go in frame 6.
        if (stale && mesh->litFrame != 0 && mesh->litFrame / skip == frameCounter / skip)
            continue;
        if (!stale && mesh->litFrame != 0)
            continue;
        // A due mesh is lit at once while the frame's work is within budget, or when its litFrame
        // is below skip, which covers forced meshes. Otherwise it keeps its pending mark and
        // waits, at the latest until the last frame of the window, when the budget is ignored.
        const bool now = frameCounter == 0 || skip == 1 || (frameCounter + 1) % skip == 0 ||
                         budgetPerFrame >= litThisFrame || mesh->litFrame < skip;
        if (!now)
            continue;
        // The list is chosen when the first mesh needs it, so an element with nothing due does not
        // pay for the merge.
        if (!lights) {
            if (mergedLists) {
                merged.assign(pointList_.begin(), pointList_.end());
                merged.insert(merged.end(), ambientList_.begin(), ambientList_.end());
                // The merged entries are copies, and ownership stays with the entries in the two
                // real lists.
                for (LightListEntry& e : merged)
                    e.owned = false;
                lights = &merged;
            } else {
                lights = &pointList_;
            }
        }
        work = lightMesh(*node, *lights, element.colour[0], element.colour[1], element.colour[2], itemType, water,
                         waterLevel, waterDepth);
        litThisFrame += static_cast<std::uint32_t>(work);
        mesh->litFrame = frameCounter;
        // Clearing the mark ends the request; without it the mesh would be lit again in the next
        // window.
        mesh->flags = (mesh->flags & ~Mesh::RelightPending) | Mesh::LitBefore;
    }
    return work;
}

// Answers 0 for no water effect, else 1 or 2. level and depth are meant to be read only with a
// non-zero answer, since an early exit may leave level filled in.
int LightManager::waterState(Element& element, float& level, float& depth) const
{
    level = depth = 0.0f;
    if ((lightQuality != 2 && lightQuality != 3) || !waterShading || !hooks_.waterLevelAt)
        return 0;
    const ElementInstance* root = element.root();
    const Mesh* mesh = root ? root->mesh() : nullptr;
    if (!mesh || !mesh->hasRecord())
        return 0;
    const MeshRecord& r = mesh->record();
    const Vector3 centre = element.getWorldCentre();
    if (!hooks_.waterLevelAt(centre, level))
        return 0;
    // With this flag the depth is taken from the bottom of the record's box instead of the
    // element's centre, and the answer is 2 whenever the level lies above it.
    if (r.flags & 0x100) {
        depth = level - r.boxMinimum.z;
        return depth > 0.0f ? 2 : 0;
    }
    depth = level - centre.z;
    if (depth <= 0.0f)
        return 0;
    // Boxes up to 300 high answer 1, taller ones 2. Level 100 over a centre at 40 gives depth 60,
    // and a box 40 high then answers 1.
    return r.boxMaximum.z - r.boxMinimum.z <= 300.0f ? 1 : 2;
}

void LightManager::markMesh(Mesh* mesh, bool resetLit, std::uint32_t flags)
{
    // The loop step sets mesh to null, so the body runs once and marks only the mesh passed in,
    // not the other levels of its chain.
    for (; mesh; mesh = nullptr) {
        mesh->flags |= Mesh::RelightPending;
        // A litFrame of 0 lifts the window limit and the budget, so the mesh is lit the next time
        // lightElement reaches it.
        if (resetLit || (flags & 0x01))
            mesh->litFrame = 0;
        if (flags & 0x02)
            mesh->flags &= ~Mesh::LitBefore;
    }
}

void LightManager::markElement(Element& element, bool resetLit, std::uint32_t flags)
{
    for (ElementInstance* node = element.root(); node; node = node->flatNext)
        markMesh(node->mesh(), resetLit, flags);
}

void LightManager::invalidateViewLighting(bool resetLit, std::uint32_t flags)
{
    if (!view_)
        return;
    for (DList* n = view_->cameraDrawList().head(); n; n = n->next())
        markElement(*static_cast<Element*>(n), resetLit, flags);
    // The scale depends on the ambient lights and ambient colour, so it is refreshed here and
    // passed on to the terrain, which is not covered by the element marks.
    computeColourScale();
    if (hooks_.terrainColourScale) {
        float scale[3];
        getColourScale(scale[0], scale[1], scale[2]);
        hooks_.terrainColourScale(scale);
    }
}

void LightManager::invalidateAroundLight(const LightSource* light, bool resetLit, std::uint32_t flags)
{
    if (!view_ || !light)
        return;
    // An ambient light has no reach to test against, so everything in the draw list is marked.
    if (light->isAmbient()) {
        invalidateViewLighting(resetLit, flags);
        return;
    }
    const float reach = effectiveRadius(*light);
    // A change to a static light also clears LitBefore on the meshes it touches.
    const std::uint32_t extra = (light->flags & LightSource::Static) ? 0x02u : 0u;
    for (DList* n = view_->cameraDrawList().head(); n; n = n->next()) {
        auto* element = static_cast<Element*>(n);
        // Compares the reach with the distance to the element's bounding sphere: a centre 700 away
        // with radius 150 is 550 off and is marked by a reach of 600.
        if ((element->getWorldCentre() - light->position).length() - element->radius < reach)
            markElement(*element, resetLit, flags | extra);
    }
}

void LightManager::invalidateElementLighting(Element* element, std::uint32_t flags)
{
    if (element)
        markElement(*element, false, flags);
}

void LightManager::invalidateNodeLighting(ElementInstance* node, std::uint32_t flags)
{
    if (node)
        markMesh(node->mesh(), false, flags);
}

void LightManager::computeLightAt(const Vector3& point, float queryRadius, float colour[3], float highlight[3],
                                  const std::list<LightListEntry>* list) const
{
    // In each group slots 0 to 2 sum the colour and slot 3 the weight.
    float unbounded[4] = {0, 0, 0, 0};
    float points[4] = {0, 0, 0, 0};
    float high[4] = {0, 0, 0, 0};
    for (const LightListEntry& e : ambientList_) {
        const LightSource& l = *e.light;
        // A negative ambient light subtracts its colour yet still adds to the weight: 100 and a
        // negative 40 average to 30.
        const float sign = (l.flags & LightSource::Negative) ? -1.0f : 1.0f;
        for (int c = 0; c < 3; ++c)
            unbounded[c] += sign * l.colour[c];
        unbounded[3] += 1.0f;
        if (highlightEnabled && (l.flags & LightSource::Highlight)) {
            for (int c = 0; c < 3; ++c)
                high[c] += sign * l.colour[c];
            high[3] += 1.0f;
        }
    }
    if (pointLightsEnabled)
        for (const LightListEntry& e : list ? *list : pointList_) {
            const LightSource& l = *e.light;
            // Negative lights are left out of the point sum, and ambient ones have been counted
            // above, which matters when a merged list is passed in.
            if ((l.flags & LightSource::Negative) || l.isAmbient())
                continue;
            const float d = (l.position - point).length() - queryRadius;
            const float reach = effectiveRadius(l);
            if (reach < d)
                continue;
            // The weight is 1 up to 50 units away and falls in a straight line to 0 at the reach:
            // reach 450 at distance 250 gives 200 / 400 = 0.5. A reach of 50 or less weighs 1
            // throughout and avoids dividing by zero.
            const float w = reach - 50.0f > 0.0f ? std::clamp((reach - d) / (reach - 50.0f), 0.0f, 1.0f) : 1.0f;
            for (int c = 0; c < 3; ++c)
                points[c] += w * l.colour[c];
            points[3] += w;
            if (highlightEnabled && (l.flags & LightSource::Highlight)) {
                for (int c = 0; c < 3; ++c)
                    high[c] += w * l.colour[c];
                high[3] += w;
            }
        }
    // Only weights above 1 are averaged out. A lone light at weight 0.5 keeps its halved colour
    // instead of being scaled back to full strength.
    for (float* group : {unbounded, points, high})
        if (group[3] > 1.0f)
            for (int c = 0; c < 3; ++c)
                group[c] /= group[3];
    const float k = lightQuality == 2 || lightQuality == 3 ? 0.5f : 0.6f;
    for (int c = 0; c < 3; ++c) {
        // The ambient colour is scaled along with the lights: 200 + 100 + 5 at quality 3 gives
        // 152.5. The highlight is clamped but not scaled.
        colour[c] = std::clamp((points[c] + unbounded[c] + static_cast<float>(ambientColour[c])) * k, 0.0f, 255.0f);
        highlight[c] = std::clamp(high[c], 0.0f, 255.0f);
    }
}

void LightManager::computeColourScale()
{
    float sum[3] = {0, 0, 0};
    float weight = 0.0f;
    for (const LightListEntry& e : ambientList_) {
        const LightSource& l = *e.light;
        if (l.flags & LightSource::Highlight)
            continue;
        Vector3 n = l.position;
        n.normalize();
        // The light's position serves as a direction, and the weight grows with its height.
        // Falloff 1 gives 0.75 at the horizon and the full 1 overhead, where 1.5 is cut back.
        float w = std::max((l.falloff + n.z) / (l.falloff + 1.0f), 0.0f) * 1.5f;
        w = std::min(w, 1.0f);
        const float sign = (l.flags & LightSource::Negative) ? -1.0f : 1.0f;
        for (int c = 0; c < 3; ++c)
            sum[c] += w * sign * l.colour[c];
        weight += w;
    }
    for (int c = 0; c < 3; ++c) {
        // Any positive weight is divided out here, even one below 1, so a single low light still
        // gives its full colour. With no weight only the ambient colour remains.
        if (weight > 0.0f)
            sum[c] /= weight;
        colourScale[c] = std::clamp(sum[c] + static_cast<float>(ambientColour[c]), 0.0f, 255.0f);
    }
}

void LightManager::getColourScale(float& red, float& green, float& blue) const
{
    // The override hides the computed scale without discarding it, so switching it off brings the
    // values back.
    if (flatOverride) {
        red = green = blue = 1.0f;
        return;
    }
    red = colourScale[0];
    green = colourScale[1];
    blue = colourScale[2];
}

void LightManager::setQuality(int index)
{
    index = std::clamp(index, 0, QualityRows - 1);
    const QualityRow row = qualityRow(index);
    lightQuality = row.lightQuality;
    skipFrames = row.skipFrames;
    qualityLevel = row.qualityLevel;
    moveDelta = static_cast<float>(row.moveDelta);
    // Runs after the new values are in place and marks the drawn meshes, so that they are lit
    // again under them. settings_ is not touched, so a later load returns to the applied settings.
    invalidateViewLighting(false, 0);
    qualityIndex = index;
}

// Marks nothing itself; the answer is true when a static point light with scaled reach is affected
// by the new scales.
bool LightManager::setRadiusScales(float a, float b)
{
    radiusScale[0] = a;
    radiusScale[1] = b;
    for (const LightListEntry& e : pointList_)
        if ((e.light->flags & LightSource::Static) && (e.light->flags & LightSource::ScaledReach))
            return true;
    return false;
}

void LightManager::getRadiusScales(float& a, float& b) const
{
    a = radiusScale[0];
    b = radiusScale[1];
}

bool LightManager::save(std::FILE* f) const
{
    using namespace savefields;
    // The leading 1 is the format version that load insists on. The order of the fields is the
    // format, so load must read exactly the same sequence.
    bool ok = writeInt(f, 1) && writeInt(f, ambientColour[0]) && writeInt(f, ambientColour[1]) &&
              writeInt(f, ambientColour[2]) && writeInt(f, pointLightsEnabled);
    // Ambient lights come first, each list led by its count. Once a write fails, the && chain
    // skips all that follow.
    for (const auto* list : {&ambientList_, &pointList_}) {
        ok = ok && writeInt(f, static_cast<std::int32_t>(list->size()));
        for (const LightListEntry& e : *list)
            ok = ok && e.light->save(f);
    }
    ok = ok && writeInt(f, lightQuality) && writeInt(f, maxCount) && writeInt(f, qualityLevel) && writeInt(f, skipFrames) &&
         writeInt(f, avatarSkipFrames) && writeInt(f, currentSkip) && writeFloat(f, moveDelta) && writeInt(f, flickerEnabled) &&
         writeInt(f, flickerRange) && writeInt(f, waterShading) && writeInt(f, highlightEnabled) &&
         writeInt(f, flatOverride) && writeInt(f, smoothAll) && writeInt(f, reservedWord) &&
         writeInt(f, pointLightsEnabled) && writeInt(f, mergedLists) && writeFloat(f, colourScale[0]) &&
         writeFloat(f, colourScale[1]) && writeFloat(f, colourScale[2]) && writeInt(f, qualityIndex) &&
         writeFloat(f, radiusScale[0]) && writeFloat(f, radiusScale[1]) && writeInt(f, reserved[0]) &&
         writeInt(f, reserved[1]) && writeInt(f, reserved[2]);
    return ok;
}

// The old lights go before anything is read, so a failed load leaves the manager without them and
// perhaps with part of the new ones.
bool LightManager::load(std::FILE* f)
{
    using namespace savefields;
    removeAll();
    resetOptions();
    std::int32_t version = 0;
    if (!readInt(f, version) || version != 1)
        return false;
    if (!readInt(f, ambientColour[0]) || !readInt(f, ambientColour[1]) || !readInt(f, ambientColour[2]) ||
        !readInt(f, pointLightsEnabled))
        return false;
    for (auto* list : {&ambientList_, &pointList_}) {
        std::int32_t count = 0;
        if (!readInt(f, count) || count < 0 || count > MaxSavedLights)
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            auto* light = new LightSource;
            if (!light->load(f)) {
                delete light;
                return false;
            }
            // Loaded lights belong to the manager whoever owned them when saved. The saved order
            // is kept, and the next update fills in the point lights' distances.
            list->push_back({light, 0.0f, true});
        }
    }
    // The quality and skip settings come from the game's settings (applySettings below); of those
    // ten words only the skip of the element lit last is the running game's own.
    std::int32_t settingWords[10] = {};
    // The words follow save's order from lightQuality to waterShading, so index 5 is currentSkip.
    // They must be read even though nine are dropped, or the fields after them would be misplaced.
    for (std::int32_t& word : settingWords)
        if (!readInt(f, word))
            return false;
    constexpr int LastSkipWord = 5;
    if (!readInt(f, highlightEnabled) || !readInt(f, flatOverride) || !readInt(f, smoothAll) ||
        !readInt(f, reservedWord) || !readInt(f, pointLightsEnabled) || !readInt(f, mergedLists) ||
        !readFloat(f, colourScale[0]) || !readFloat(f, colourScale[1]) || !readFloat(f, colourScale[2]) ||
        !readInt(f, qualityIndex) || !readFloat(f, radiusScale[0]) || !readFloat(f, radiusScale[1]) ||
        !readInt(f, reserved[0]) || !readInt(f, reserved[1]) || !readInt(f, reserved[2]))
        return false;
    // With the counter back at 0, lightElement treats meshes stamped in later frames as unlit.
    frameCounter = windowTotal = windowAccumulator = litThisFrame = budgetPerFrame = 0;
    applySettings(settings_);
    // Kept at 1 or more, because the skip is used as a divisor.
    currentSkip = settingWords[LastSkipWord] >= 1 ? settingWords[LastSkipWord] : skipFrames;
    return true;
}
