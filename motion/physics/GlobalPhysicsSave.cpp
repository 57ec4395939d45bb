// The physics block of the saved game: the item rigid bodies, then the touches of each collision
// object whose touched items are still there, by item row.
#include "motion/physics/GlobalPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "core/detail/LittleEndian.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "world/GameMap.h"
#include "world/Item.h"

namespace {

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u32(std::uint32_t v)
    {
        std::uint8_t b[4];
        detail::storeU32(b, v);
        out_.insert(out_.end(), b, b + 4);
    }
    void f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void vec(const Vector3& v)
    {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }

private:
    std::vector<std::uint8_t>& out_;
};

class Reader {
public:
    Reader(std::span<const std::uint8_t> data, std::size_t offset) : data_(data), at_(offset) {}
    bool u32(std::uint32_t& v)
    {
        if (at_ > data_.size() || data_.size() - at_ < 4)
            return false;
        v = detail::loadU32(data_.data() + at_);
        at_ += 4;
        return true;
    }
    bool i32(std::int32_t& v)
    {
        std::uint32_t u;
        if (!u32(u))
            return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool f32(float& v)
    {
        std::uint32_t u;
        if (!u32(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool vec(Vector3& v) { return f32(v.x) && f32(v.y) && f32(v.z); }
    std::size_t offset() const { return at_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_;
};

struct SavedBody {
    std::uint32_t row = 0;
    Vector3 centre;
    Quaternion orientation;
    Vector3 velocity, angularMomentum, angularVelocity;
    std::int32_t waterLevel = 0;
    float blockedTime = 0.0f;
    float mass = 1.0f;
    bool paced = false;
    float carriedTime = 0.0f;
    float slowTime = 0.0f;
    Vector3 slowAnchor;
};

struct SavedContact {
    std::uint32_t row;
    std::uint32_t flags;
    std::int32_t value;
};

struct SavedGroup {
    std::uint32_t row;
    std::vector<SavedContact> records;
};

// The object's touches in the order the record lists them (addContact puts each new one in
// front), then any the loading pass found that the record does not hold, in their order.
void putContactsInSavedOrder(CollisionObject& object, const std::vector<ContactRecord*>& saved)
{
    std::vector<ContactRecord*> order = saved;
    for (ContactRecord* r = object.contacts; r; r = r->next)
        if (std::find(saved.begin(), saved.end(), r) == saved.end())
            order.push_back(r);
    ContactRecord* next = nullptr;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        (*it)->next = next;
        next = *it;
    }
    object.contacts = next;
}

} // namespace

void GlobalPhysics::save(std::vector<std::uint8_t>& out) const
{
    Writer w(out);
    w.i32(saveVersion);
    w.i32(map_ ? map_->number : -1);
    for (const auto& body : bodies_) {
        w.i32(1);
        w.u32(body->item.save());
        w.vec(body->centre);
        w.f32(body->orientation.w);
        w.f32(body->orientation.x);
        w.f32(body->orientation.y);
        w.f32(body->orientation.z);
        w.vec(body->velocity);
        w.vec(body->angularMomentum);
        w.vec(body->angularVelocity);
        w.i32(body->waterLevel);
        w.f32(body->blockedTime);
        w.f32(body->mass);
        w.f32(body->carriedTime);
        w.f32(body->slowTime);
        w.vec(body->slowAnchor);
    }
    w.i32(0);
    if (snapshots_.empty())
        prepareSave();
    // A record whose item is gone is one a load could not rebuild: it is left out, and an object
    // left with no record too (a count of 0 ends the list). The objects go by their items' rows:
    // the order of the world's objects is the order their items were made in, which a load makes
    // otherwise.
    std::vector<const Snapshot*> byRow;
    for (const Snapshot& snapshot : snapshots_)
        byRow.push_back(&snapshot);
    std::stable_sort(byRow.begin(), byRow.end(), [](const Snapshot* a, const Snapshot* b) {
        return a->item.save() < b->item.save();
    });
    for (const Snapshot* saving : byRow) {
        const Snapshot& snapshot = *saving;
        const CollisionObject* o = snapshot.object;
        std::int32_t count = 0;
        for (ContactRecord* r = o->contacts; r; r = r->next)
            count += r->item.get() ? 1 : 0;
        if (count == 0 || !snapshot.item.get())
            continue;
        w.i32(count);
        w.u32(snapshot.item.save());
        for (ContactRecord* r = o->contacts; r; r = r->next) {
            if (!r->item.get())
                continue;
            w.u32(r->item.save());
            w.u32(r->flags);
            w.i32(r->value);
        }
        w.i32(0);
    }
    w.i32(0);
    snapshots_.clear();
}

void GlobalPhysics::prepareSave() const
{
    snapshots_.clear();
    // Only an object whose record the save writes: one with a contact whose item is still there.
    // A handle taken for another would count in the saved handle table, where a load makes none.
    for (CollisionObject* o : world_->objects()) {
        bool written = false;
        for (ContactRecord* r = o->contacts; r && !written; r = r->next)
            written = r->item.get() != nullptr;
        if (written && o->item)
            snapshots_.push_back({ItemHandle(o->item), o});
    }
}

void GlobalPhysics::forgetQueryHits()
{
    for (CollisionObject* o : world_->objects())
        for (CollisionObject* part = o; part; part = part->nextPart)
            part->hitItem.release();
}

bool GlobalPhysics::load(std::span<const std::uint8_t> data, std::size_t& offset, GameMap* (*getMap)(int number))
{
    Reader r(data, offset);
    std::int32_t version = 0;
    std::int32_t mapNumber = 0;
    if (!r.i32(version) || version < 0 || version > saveVersion || !r.i32(mapNumber))
        return false;
    std::vector<SavedBody> saved;
    for (;;) {
        std::int32_t marker;
        if (!r.i32(marker))
            return false;
        if (marker == 0)
            break;
        SavedBody b;
        Quaternion& q = b.orientation;
        if (!r.u32(b.row) || !r.vec(b.centre) || !r.f32(q.w) || !r.f32(q.x) || !r.f32(q.y) || !r.f32(q.z) ||
            !r.vec(b.velocity) || !r.vec(b.angularMomentum) || !r.vec(b.angularVelocity) || !r.i32(b.waterLevel) ||
            !r.f32(b.blockedTime) || !r.f32(b.mass))
            return false;
        // Version 2 adds the pace of the body's rules; older bodies start them afresh.
        b.paced = version >= 2;
        if (b.paced && (!r.f32(b.carriedTime) || !r.f32(b.slowTime) || !r.vec(b.slowAnchor) ||
                        !std::isfinite(b.carriedTime) || !std::isfinite(b.slowTime) || !isFinite(b.slowAnchor)))
            return false;
        if (!isFinite(b.centre) || !isFinite(b.velocity) || !isFinite(b.angularMomentum) ||
            !isFinite(b.angularVelocity) || !std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) ||
            !std::isfinite(q.z) || !std::isfinite(b.blockedTime) || !std::isfinite(b.mass) || !(b.mass > 0.0f))
            return false;
        saved.push_back(b);
    }
    std::vector<SavedGroup> groups;
    if (version >= 1) {
        for (;;) {
            std::int32_t count;
            if (!r.i32(count))
                return false;
            if (count == 0)
                break;
            // Every record takes 12 bytes: a count beyond what is left is damage.
            if (count < 0 || static_cast<std::size_t>(count) > (data.size() - r.offset()) / 12)
                return false;
            SavedGroup group;
            if (!r.u32(group.row))
                return false;
            for (std::int32_t i = 0; i < count; ++i) {
                SavedContact c;
                if (!r.u32(c.row) || !r.u32(c.flags) || !r.i32(c.value))
                    return false;
                group.records.push_back(c);
            }
            std::int32_t end;
            if (!r.i32(end) || end != 0)
                return false;
            groups.push_back(std::move(group));
        }
    }
    offset = r.offset();

    if (!map_ || map_->number != mapNumber) {
        GameMap* map = getMap ? getMap(mapNumber) : nullptr;
        setMap(map);
    }
    for (const SavedBody& b : saved) {
        ItemHandle handle;
        handle.load(b.row);
        Item* item = handle.get();
        auto body = std::make_unique<ItemPhysicsBody>(item, reattach(item), map_);
        if (!item)
            body->item.release();
        body->centre = b.centre;
        body->orientation = b.orientation;
        body->velocity = b.velocity;
        body->angularMomentum = b.angularMomentum;
        body->angularVelocity = b.angularVelocity;
        body->waterLevel = b.waterLevel;
        body->blockedTime = b.blockedTime;
        body->mass = b.mass;
        if (b.paced) {
            body->carriedTime = b.carriedTime;
            body->slowTime = b.slowTime;
            body->slowAnchor = b.slowAnchor;
        }
        body->afterLoad();
        bodies_.push_back(std::move(body));
    }
    for (const SavedGroup& group : groups) {
        ItemHandle owner;
        owner.load(group.row);
        CollisionObject* object = owner.get() ? objectOf(owner.get()) : nullptr;
        if (!object)
            continue;
        bool pending = false;
        std::vector<ContactRecord*> inOrder;
        for (const SavedContact& c : group.records) {
            ItemHandle touched;
            touched.load(c.row);
            ContactRecord* record = touched.get() ? object->addContact(touched.get(), c.flags, c.value) : nullptr;
            if (record && std::find(inOrder.begin(), inOrder.end(), record) == inOrder.end())
                inOrder.push_back(record);
            // The loading pass marks the touches it finds announced; one the saved game had not
            // announced yet keeps that state, so that its events are still sent.
            if (record && !(c.flags & ContactRecord::FlagAnnounced)) {
                record->flags &= ~ContactRecord::FlagAnnounced;
                pending = true;
            }
        }
        putContactsInSavedOrder(*object, inOrder);
        if (pending)
            unannounced_.push_back(owner);
    }
    return true;
}
