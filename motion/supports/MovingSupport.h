#pragma once
// An item (or character) that carries riders while it moves: every support is on one global list,
// keeps its riders newest first, moves them by its own turn and translation, and puts everything
// back when the move does not fit. Subclasses decide how the platform moves.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "motion/supports/SupportRider.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>

class CollisionObject;
class Element;
class Item;
class QOMovementCon;

class MovingSupport {
public:
    static constexpr std::int32_t saveVersion = 1;
    static constexpr int firstItemType = 512;
    static constexpr int chunkCrossingProperty = 76;

    explicit MovingSupport(Item* platform);
    virtual ~MovingSupport();
    MovingSupport(const MovingSupport&) = delete;
    MovingSupport& operator=(const MovingSupport&) = delete;

    // The base record, and what a subclass adds after it.
    virtual bool save(std::FILE* file);
    virtual bool load(std::FILE* file);
    // Moves the platform and its riders to the pose when everything fits there: true when moved,
    // false (everything where it was) when blocked.
    virtual bool moveTo(const WorldPoint& target, const Quaternion& orientation);
    // The same move without the fit test; false when a character rider is moving or slaved.
    virtual bool moveToForced(const WorldPoint& target, const Quaternion& orientation);
    // A character platform teleported with its character riders; false when it cannot go there.
    virtual bool teleportWithRiders(const Vector3& target, float heading);
    // Records a rider's offset and headings from the platform.
    virtual void captureRider(SupportRider& rider);
    // Per frame, after dropping vanished riders, a rider came (first: the only one) and a rider
    // left (empty: none is left); the plain support does nothing on any of them.
    virtual void update(float /*frameMilliseconds*/) {}
    virtual void riderAdded(Item* /*rider*/, bool /*first*/) {}
    virtual void riderRemoved(Item* /*rider*/, bool /*empty*/) {}
    // A message from usecode or the player's controls; 0 in the base.
    virtual std::int32_t command(std::int32_t /*number*/, void* /*pointer*/, std::int32_t /*value*/, bool /*flag*/)
    {
        return 0;
    }
    // A character rider moved by itself; the plain support does nothing.
    virtual void riderMoved(Item* /*rider*/, const Vector3& /*point*/) {}

    // The item that carries the riders, or null once it is gone.
    Item* platformItem() const { return platform_.get(); }

    static MovingSupport* findBySupport(const Item* platform);
    static MovingSupport* findCarrying(const Item* rider);
    static void destroyForItem(const Item* platform);
    // Seats rider on platform's support; false for a refused base type, an existing rider, no
    // support, or while a move runs (then only the pending count of an existing rider changes).
    static bool addRider(Item* platform, Item* rider);
    // 1 when the platform has a support and no move runs (the rider, if it rode, is gone).
    static int removeRider(Item* platform, Item* rider);
    SupportRider* findRider(const Item* item);
    // Resolves queued rider links, then steps every support, deleting those whose platform is gone.
    static void updateAll(float frameMilliseconds);
    static void destroyAll();
    // The block in the process file: version, the moving flag, each support's record. loadAll
    // answers false on another version, an unknown type or a damaged record, with no support left.
    static bool saveAll(std::FILE* file = nullptr);
    static bool loadAll(std::FILE* file = nullptr);
    // A subclass's load constructor by type number (1 to 4).
    using LoadFactory = std::unique_ptr<MovingSupport> (*)();
    static void registerType(std::int32_t type, LoadFactory factory);
    // Where a support of an unsaved type is reported; null: the log.
    static void setLogHook(void (*hook)(const char* text));
    static bool hasLogHook();

    // Deferred ride links: items seated by the item store before the supports exist.
    static void queueRiderLink(std::int32_t baseType, std::int32_t tag, Item* item);
    static void resolveRiderLinks();

    static const std::list<MovingSupport*>& all();
    static bool ridersMoving();

    // The own clocks of the floating supports and vehicles run in seconds and wrap at ownClockWrap.
    // ownClockStart is where a new one starts: at phase, or lead seconds before the wrap while a
    // test seam has set startClocksNearWrap (0 turns it off).
    static constexpr float ownClockWrap = 10000.0f;
    static float ownClockStart(float phase);
    static void startClocksNearWrap(float leadSeconds);

    std::int32_t type() const { return type_; }
    const ItemHandle& platform() const { return platform_; }
    const std::list<SupportRider>& riders() const { return riders_; }

    // A character's movement controller (type below 512), else null.
    static QOMovementCon* controllerOf(const Item* item);
    static Element* modelOf(const Item* item);
    static CollisionObject* collisionOf(const Item* item);

protected:
    // A support read back from a save: type given, not on the list yet.
    explicit MovingSupport(std::int32_t type);
    // Re-measures every rider or one; the platform's heading and position.
    bool platformPose(Vector3& position, float& heading) const;

    std::int32_t type_ = 0;
    ItemHandle platform_;
    Vector3 savedPosition_;
    Quaternion savedOrientation_;
    std::list<SupportRider> riders_;  // newest first

private:
    static std::list<MovingSupport*>& supportList();
    static void setRidersMoving(bool on);
    void forgetRider(SupportRider& rider, bool stopMotion);
    void restoreAll();
    void settleItem(SupportRider& rider, const Vector3& lifted, float lift);
    void finishMove();
};
