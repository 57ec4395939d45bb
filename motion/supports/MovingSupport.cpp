// The moving supports' list, their riders, the per-frame step and the deferred ride links.

#include "motion/supports/MovingSupport.h"

#include "core/CrashBox.h"
#include "motion/collision/CollisionObject.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/collision/SweepFlags.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/Mesh.h"
#include "scene/MeshBuffer.h"
#include "world/Item.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace movingsupport {

// Plain pointers: the constructor taking an item adds the support and the destructor takes it out.
std::list<MovingSupport*> supports;
// While set, addRider and removeRider leave the rider lists alone and only adjust the pending
// count of riders already seated, so a walk over the riders is not disturbed.
bool moving = false;
float clockLead = 0.0f;

// A ride to be restored later: item is the rider, while baseType and tag describe the platform to
// look for.
struct RiderLink {
    ItemHandle item;
    std::int32_t baseType = 0;
    std::int32_t tag = 0;
};
std::vector<RiderLink> riderLinks;

constexpr std::array<int, 10> refusedBaseTypes{28, 86, 88, 103, 108, 183, 297, 327, 328, 329};
constexpr std::int32_t riderLinkRadius = 1408;

int baseTypeOf(const Item* item)
{
    const Type* type = Type::get(item->type());
    return type ? type->baseType : -1;
}

// The world height of the first corner of the first passable triangle of the model's root mesh,
// or 0 without one.
float walkableHeight(const Element& model)
{
    ElementInstance* root = model.root();
    Mesh* mesh = root ? root->mesh() : nullptr;
    if (!mesh)
        return 0.0f;
    // Owns a buffer built from the mesh's record, if one is needed, until the function returns;
    // buffer only points at it or at the mesh's own.
    std::unique_ptr<MeshBuffer> copy;
    const MeshBuffer* buffer = mesh->buffer();
    if (!buffer && mesh->hasRecord())
        buffer = (copy = MeshBuffer::fromRecord(mesh->record())).get();
    if (!buffer)
        return 0.0f;
    for (int t = 0; t < buffer->triangleCount(); ++t) {
        std::uint32_t flags = 0;
        std::memcpy(&flags, buffer->getTriangle(t) + MeshBuffer::TriangleFlags, sizeof flags);
        if (flags & CollisionTriangleFlags::Passable)
            return (root->worldTransform * buffer->cornerPosition(t, 0)).z;
    }
    return 0.0f;
}

} // namespace movingsupport

MovingSupport::MovingSupport(Item* platform) : platform_(platform)
{
    // Joining the list here lets a derived constructor seat riders at once through addRider.
    movingsupport::supports.push_front(this);
}

// Used when loading: the support has no platform yet and does not join the list here.
MovingSupport::MovingSupport(std::int32_t type) : type_(type) {}

MovingSupport::~MovingSupport()
{
    // Riders are released before the list goes, so no controller is left marked as standing on a
    // support that is gone.
    for (SupportRider& rider : riders_)
        forgetRider(rider, true);
    riders_.clear();
    movingsupport::supports.remove(this);
}

const std::list<MovingSupport*>& MovingSupport::all() { return movingsupport::supports; }

std::list<MovingSupport*>& MovingSupport::supportList() { return movingsupport::supports; }

bool MovingSupport::ridersMoving() { return movingsupport::moving; }

void MovingSupport::setRidersMoving(bool on) { movingsupport::moving = on; }

float MovingSupport::ownClockStart(float phase)
{
    // A lead of 30 starts the clock 30 seconds before the wrap; with a lead of 0 the caller's
    // phase is used.
    return movingsupport::clockLead > 0.0f ? ownClockWrap - movingsupport::clockLead : phase;
}

void MovingSupport::startClocksNearWrap(float leadSeconds)
{
    movingsupport::clockLead = std::clamp(leadSeconds, 0.0f, ownClockWrap);
}

QOMovementCon* MovingSupport::controllerOf(const Item* item)
{
    if (!Item::isLive(item) || item->type() >= firstItemType)
        return nullptr;
    return QOMovementCon::controllerOf(ItemHandle(const_cast<Item*>(item)));
}

Element* MovingSupport::modelOf(const Item* item)
{
    FastAreaEntry* entry = Item::isLive(item) && currentItemStore ? currentItemStore->getFastAreaEntry(item) : nullptr;
    return entry ? entry->element : nullptr;
}

CollisionObject* MovingSupport::collisionOf(const Item* item)
{
    return CollisionObject::ofModel(modelOf(item));
}

void MovingSupport::forgetRider(SupportRider& rider, bool stopMotion)
{
    Item* item = rider.item.get();
    if (!Item::isLive(item))
        return;
    // A rider with a movement controller just loses its support state. Other riders have their
    // motion released only on request, which the destructor makes and removeRider does not. The
    // entry itself stays in the list for the caller to remove.
    if (QOMovementCon* controller = controllerOf(item)) {
        controller->setOnSupport(false);
        controller->setSupport(nullptr);
    } else if (stopMotion) {
        if (CollisionObject* object = collisionOf(item))
            object->releaseMotion();
    }
}

MovingSupport* MovingSupport::findBySupport(const Item* platform)
{
    // Without this check, null would match a support whose handle yields null.
    if (!platform)
        return nullptr;
    for (MovingSupport* support : movingsupport::supports)
        if (support->platform_.get() == platform)
            return support;
    return nullptr;
}

MovingSupport* MovingSupport::findCarrying(const Item* rider)
{
    if (!rider)
        return nullptr;
    for (MovingSupport* support : movingsupport::supports)
        if (support->findRider(rider))
            return support;
    return nullptr;
}

SupportRider* MovingSupport::findRider(const Item* item)
{
    for (SupportRider& rider : riders_)
        if (rider.item.get() == item)
            return &rider;
    return nullptr;
}

void MovingSupport::destroyForItem(const Item* platform)
{
    // The destructor releases the riders and unlinks the support; deleting null does nothing when
    // the item is no support.
    delete findBySupport(platform);
}

bool MovingSupport::addRider(Item* platform, Item* rider)
{
    if (!Item::isLive(platform) || !Item::isLive(rider))
        return false;
    if (std::find(movingsupport::refusedBaseTypes.begin(), movingsupport::refusedBaseTypes.end(),
            movingsupport::baseTypeOf(rider)) != movingsupport::refusedBaseTypes.end())
        return false;
    MovingSupport* support = findBySupport(platform);
    // The answer is false even when the pending count goes up, since true is kept for a rider
    // newly seated.
    if (movingsupport::moving) {
        if (SupportRider* existing = support ? support->findRider(rider) : nullptr)
            ++existing->pending;
        return false;
    }
    if (!support || support->findRider(rider))
        return false;
    SupportRider& added = support->riders_.emplace_front();
    added.item = rider;
    if (QOMovementCon* controller = controllerOf(rider)) {
        controller->setOnSupport(true);
        controller->setSupport(nullptr);
        Element* model = platform->type() >= firstItemType ? modelOf(platform) : nullptr;
        if (model) {
            // A rider well below the platform's walkable surface is put up on it.
            const float surface = movingsupport::walkableHeight(*model);
            // With the surface at 300 and the rider at 240 the gap is 60, so the rider is put at
            // 280 over the box's centre. A height of 0 stands for no surface found and moves
            // nobody.
            if (surface > 0.0f && surface - controller->getPositionRef().z > 50.0f) {
                const Vector3 centre = model->getPosition() + model->getBoxCentre();
                controller->teleport(Vector3(centre.x, centre.y, surface - 20.0f), controller->getYaw(), 20.0f, false);
            }
        }
        // Done once per platform: later riders find the property set and skip the footprint
        // update.
        if (platform->type() >= firstItemType && platform->getProperty(chunkCrossingProperty) == 0) {
            platform->setProperty(chunkCrossingProperty, 1);
            if (MapItemStore* store = platform->holdingStore())
                store->updateFootprint(platform);
        }
    }
    // Called after the rider is in the list, so a size of 1 means the platform was empty before.
    support->riderAdded(rider, support->riders_.size() == 1);
    return true;
}

int MovingSupport::removeRider(Item* platform, Item* rider)
{
    MovingSupport* support = findBySupport(platform);
    if (movingsupport::moving) {
        if (SupportRider* existing = support ? support->findRider(rider) : nullptr)
            --existing->pending;
        return 0;
    }
    if (!support)
        return 0;
    for (auto it = support->riders_.begin(); it != support->riders_.end(); ++it)
        if (it->item.get() == rider) {
            // The entry is released before it is erased, because forgetRider works on the entry
            // itself.
            support->forgetRider(*it, false);
            support->riders_.erase(it);
            break;
        }
    // Comes after the erase so that the flag tells whether anyone is still aboard, which
    // FloatingPlatform uses to head home.
    support->riderRemoved(rider, support->riders_.empty());
    return 1;
}

void MovingSupport::updateAll(float frameMilliseconds)
{
    // Queued rides are seated first, so a platform does not take this step as an empty one.
    resolveRiderLinks();
    for (auto it = movingsupport::supports.begin(); it != movingsupport::supports.end();) {
        MovingSupport* support = *it;
        // The iterator moves on before anything else because the support may be deleted below or
        // delete itself in update, as LevitationPlatform does; other list nodes stay valid.
        ++it;
        if (!Item::isLive(support->platform_.get())) {
            delete support;
            continue;
        }
        // Dead or hidden riders go before update, which chooses its behaviour by whether riders_
        // is empty.
        support->riders_.remove_if([](const SupportRider& rider) {
            const Item* item = rider.item.get();
            return !Item::isLive(item) || !(item->flags() & Item::flagShown);
        });
        support->update(frameMilliseconds);
    }
}

void MovingSupport::destroyAll()
{
    // Each destructor removes its support from the list, so taking the front until none is left
    // avoids stepping from a freed node.
    while (!movingsupport::supports.empty())
        delete movingsupport::supports.front();
    movingsupport::riderLinks.clear();
    movingsupport::riderLinks.shrink_to_fit();
}

void MovingSupport::queueRiderLink(std::int32_t baseType, std::int32_t tag, Item* item)
{
    // Keeping a handle lets resolveRiderLinks notice an item that has died in the meantime.
    movingsupport::riderLinks.push_back({ItemHandle(item), baseType, tag});
}

void MovingSupport::resolveRiderLinks()
{
    std::vector<movingsupport::RiderLink> links;
    // Swapping empties the queue, so each link gets one attempt and is dropped if no platform
    // matches; links queued meanwhile wait for the next call.
    links.swap(movingsupport::riderLinks);
    for (movingsupport::RiderLink& link : links) {
        Item* rider = link.item.get();
        if (!Item::isLive(rider))
            continue;
        std::array<Item*, 64> found{};
        const int count = collectItemsWithTag(found.data(), static_cast<int>(found.size()), rider->getWorldPosition(),
                                              movingsupport::riderLinkRadius, link.tag);
        // Only the first item with both the tag and the base type is tried, even if addRider turns
        // the rider down.
        for (int i = 0; i < count; ++i)
            if (movingsupport::baseTypeOf(found[static_cast<std::size_t>(i)]) == link.baseType) {
                addRider(found[static_cast<std::size_t>(i)], rider);
                break;
            }
    }
}
