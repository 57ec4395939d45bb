/*
 * Walks a townsperson with the male or female set and puts the body on a chair or bed. Sitting and
 * lying both go through occupyNearest, which searches, marks the piece in use, works out the
 * resting pose from its attach point and swaps the WALK set. HumanoidHooks supplies gender, search
 * and attach point, and without the last two nobody is seated. The held piece goes into the save,
 * and the destructor frees it.
 */
#include "creatures/NPCMovementController.h"

#include "core/SaveFields.h"
#include "creatures/HumanoidHooks.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <cmath>

using namespace savefields;

namespace npcmovementcontroller {

constexpr float Pi = 3.14159265f;
constexpr float TwoPi = 2.0f * Pi;

constexpr std::int32_t maleWalk[QOMovementCon::Movements] = {172, 188, 179, 180, 181, 177, 178,
                                                              -1,  -1,  186, -1,  -1,  172};
constexpr std::int32_t femaleWalk[QOMovementCon::Movements] = {172, 705, 179, 180, 181, 177, 178,
                                                                -1,  -1,  186, -1,  -1,  605};
constexpr std::int32_t seatedSet[QOMovementCon::Movements] = {605, 188, 179, 180, 181, -1, -1,
                                                               -1,  -1,  -1,  -1,  -1,  470};
constexpr std::int32_t inBedSet[QOMovementCon::Movements] = {470, 188, 179, 180, 181, -1, -1,
                                                              -1,  -1,  -1,  -1,  -1,  0};

constexpr int SearchRadius = 512;
constexpr int SearchHeightBand = 256;
constexpr int SearchFlags = 17;
// Item flag of furniture that may be used.
constexpr std::uint32_t Usable = 0x10;
constexpr int SeatAttachPoint = 133;

float foldTurn(float angle)
{
    angle = std::fmod(angle, TwoPi);
    return angle < 0.0f ? angle + TwoPi : angle;
}

} // namespace npcmovementcontroller

NPCMovementController::NPCMovementController()
{
    procType = ProcType;
    setName("NPCMovementController");
}

NPCMovementController::~NPCMovementController()
{
    // The item can be gone before the controller, so the flag is cleared only on a live one; left
    // set, it would keep the piece marked as in use.
    if (Item* held = furniture_.get(); Item::isLive(held))
        held->setFlagWord(held->flags() & ~FurnitureInUse);
}

int NPCMovementController::save(std::FILE* file)
{
    // The two zeros after the handle are part of the record: load reads and drops two integers
    // there, so both sides must change together.
    const bool ok = QOMovementCon::save(file) == 1 && writeWord(file, furniture_.save()) && writeInt(file, 0) &&
                    writeInt(file, 0);
    return ok ? 1 : 0;
}

int NPCMovementController::load(std::FILE* file)
{
    std::uint32_t held = 0;
    std::int32_t reserved = 0;
    if (QOMovementCon::load(file) != 1 || !readWord(file, held) || !readInt(file, reserved) ||
        !readInt(file, reserved))
        return 0;
    furniture_.load(held);
    return 1;
}

bool NPCMovementController::setItem(MovementBody* body)
{
    if (!HumanoidMoveCon::setItem(body))
        return false;
    prepareBody();
    return true;
}

void NPCMovementController::setDefaultTravelAnimations()
{
    QOMovementCon::setDefaultTravelAnimations();
    const HumanoidHooks& hooks = HumanoidHooks::get();
    // Without a body or the gender hook the male set is used. The female set differs from it only
    // in its second and last entries.
    const bool female = body_ && hooks.npcGender && hooks.npcGender(body_->handle()) == 1;
    setTravelAnimations(female ? npcmovementcontroller::femaleWalk : npcmovementcontroller::maleWalk, WALK);
}

void NPCMovementController::selectAnimation(std::int32_t animation)
{
    HumanoidMoveCon::selectAnimation(animation);
}

void NPCMovementController::sitInNearestChair()
{
    occupyNearest(ChairType, npcmovementcontroller::Pi, 13.0f, -35.0f, npcmovementcontroller::seatedSet);
}

void NPCMovementController::lieInNearestBed()
{
    // The bounds are rebuilt only once the body really lies on a bed, as they depend on the new
    // pose.
    if (occupyNearest(BedType, npcmovementcontroller::Pi / 2.0f, -20.0f, -40.0f, npcmovementcontroller::inBedSet)) {
        const HumanoidHooks& hooks = HumanoidHooks::get();
        if (hooks.rebuildBounds && body_)
            hooks.rebuildBounds(body_->handle().get());
    }
}

bool NPCMovementController::occupyNearest(int type, float turnOffset, float along, float down,
                                          const std::int32_t set[Movements])
{
    const HumanoidHooks& hooks = HumanoidHooks::get();
    Item* self = body_ ? body_->handle().get() : nullptr;
    if (!self || !hooks.findNearestItem || !hooks.attachPoint)
        return false;
    Item* piece = hooks.findNearestItem(self, type, npcmovementcontroller::SearchRadius, npcmovementcontroller::SearchHeightBand, npcmovementcontroller::SearchFlags);
    // Only the one piece the search answers is considered; if it is not usable, the body stays
    // where it is.
    if (!Item::isLive(piece) || !(piece->flags() & npcmovementcontroller::Usable))
        return false;
    Vector3 seat;
    float turn = 0.0f;
    piece->setFlagWord(piece->flags() | FurnitureInUse);
    furniture_ = ItemHandle(piece);
    Element* pieceModel = piece->getElement();
    if (!hooks.attachPoint(piece, npcmovementcontroller::SeatAttachPoint, seat, turn))
        return false;
    const float own = pieceModel ? pieceModel->getOrientation().getRotationZ() : 0.0f;
    const float heading = npcmovementcontroller::foldTurn(turn + own + turnOffset);
    // The heading's y axis.
    const Vector3 yAxis(-std::sin(heading), std::cos(heading), 0.0f);
    // For a chair at heading 0 the y axis is (0, 1), giving a shift of (0, 13, -35); a bed gives
    // (0, -20, -40). The shift is then scaled by the body's own model, not the furniture's.
    Vector3 shift(yAxis.x * along, yAxis.y * along, down);
    const Element* model = body_->element();
    const Vector3 scale = model ? model->getScale() : Vector3(1.0f, 1.0f, 1.0f);
    shift = Vector3(shift.x * scale.x, shift.y * scale.y, shift.z * scale.z);
    // Collision goes off before the teleport, because the target point lies at the furniture, and
    // it stays off afterwards.
    abilities_ |= NoCollis;
    teleport(seat + shift, heading, 20.0f, false);
    setTravelAnimations(set, WALK);
    hideShadow();
    return true;
}
