#pragma once
// An arrow loosed from a bow: a process that flies the arrow item toward a fixed target point,
// sweeping its body along the way, and on contact strikes the combatants around it, damages the
// item it hit and sticks in it, or leaves the arrow lying. The two magic kinds burst at the end of
// their flight.
//
// Record after the ItemProcess layer: i32 version 2, i16 shooterIndex, u32 arrow handle, 3 floats
// targetPoint, i32 reserved, f32 speedFactor, i32 arrowKind, i16 bowType, 3 floats position.
// Version 1 ends after arrowKind: the bow is unknown (the arrow strikes nothing) and the flight
// goes on from the arrow item's position.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>
#include <cstdio>

class Element;

class ArrowProjectile : public ItemProcess {
public:
    static constexpr std::int32_t ProcType = 71;
    static constexpr std::int32_t SaveVersion = 2;
    static constexpr float DefaultSpeed = 20.0f;
    // World units per ms per unit of speed.
    static constexpr float UnitsPerMs = 0.064f;
    // The flight ends this close to the target point.
    static constexpr float ArriveDistance = 8.0f;
    // The NPC whose combatant an arrow never strikes.
    static constexpr int UnstrikableNpc = 306;
    // How long a struck body keeps the arrow (ms).
    static constexpr std::uint32_t StuckMs = 9000;
    enum Kind : std::int32_t { Plain = 0, Fire = 1, Storm = 2 };

    // The save-game factory's empty arrow.
    ArrowProjectile();
    ArrowProjectile(int shooterIndex, int bowType, const ItemHandle& arrowItem, const Vector3& targetPoint,
                    std::int32_t reserved, float speedFactor, int arrowKind);
    // Starts an arrow of the bow's speed (a new process owned by the process table).
    static ArrowProjectile* launch(int shooterIndex, int bowType, const ItemHandle& arrowItem,
                                   const Vector3& targetPoint, int arrowKind);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    // The sweep from..to: hit and where the arrow got; hitElement and hitNode of the contact.
    bool sweep(const Vector3& from, const Vector3& to, Vector3& reached);
    // The arrow's orientation along a direction.
    static Quaternion orientationFor(const Vector3& direction);
    // Arrows fly through arrows.
    static bool isArrowType(int type);

    int shooterIndex() const { return shooterIndex_; }
    int bowType() const { return bowType_; }
    const ItemHandle& arrowItem() const { return arrowItem_; }
    const Vector3& targetPoint() const { return targetPoint_; }
    const Vector3& position() const { return position_; }
    float speedFactor() const { return speedFactor_; }
    int arrowKind() const { return arrowKind_; }

private:
    // The end of the flight without a strike: a magic kind bursts, a plain arrow goes.
    void endAt(const Vector3& point);
    void hit(const Vector3& reached, const Vector3& direction);
    void lie(const Vector3& reached, const Vector3& direction);
    float arrowRadius() const;

    std::int16_t shooterIndex_ = -1;
    std::int16_t bowType_ = -1;
    ItemHandle arrowItem_;
    Vector3 targetPoint_;
    Vector3 position_;
    std::int32_t reserved_ = 0;
    float speedFactor_ = DefaultSpeed;
    std::int32_t arrowKind_ = Plain;
    Element* hitElement_ = nullptr;
    void* hitNode_ = nullptr;
    Item* hitItem_ = nullptr;
    bool positionPending_ = false;
};
