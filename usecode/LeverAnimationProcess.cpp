/*
 * Swings a lever's handle between 0 and the open angle and keeps the item's open flag in step. A
 * use or trigger request is checked by triggerLever, which creates the process; its constructor
 * picks a target and takes the first step. Each run reads the current angle from the model node
 * itself, moves it towards the target and, on arrival, updates the flag, optionally fires the
 * mechanism and ends. restoreLeverPose sets the handle of an open lever directly, without a
 * process.
 */
#include "usecode/LeverAnimationProcess.h"

#include "core/Quaternion.h"
#include "core/RegistryManager.h"
#include "core/SaveFields.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

using namespace savefields;

namespace {

constexpr double degreesPerRadian = 57.29577791868205;
constexpr float radiansPerDegree = 0.017453292f;
// The handle turns a whole degree for every 5 ms of game time.
constexpr std::uint32_t msPerDegree = 5;
const Vector3 handleAxis(1.0f, 0.0f, 0.0f);

bool isOpen(const Item* lever)
{
    return (lever->flags() & LeverAnimationProcess::flagOpen) != 0;
}

} // namespace

// Leaves out setup, so nothing moves until load has filled the fields.
LeverAnimationProcess::LeverAnimationProcess()
{
    setName("LeverAnimationProcess");
    procType = type;
}

LeverAnimationProcess::LeverAnimationProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("LeverAnimationProcess");
    procType = type;
    setup();
}

ElementInstance* LeverAnimationProcess::handleNode(const Item* lever)
{
    const UsecodeWorld* world = usecodeWorld();
    const Element* model = world ? world->element(lever) : nullptr;
    // A name number of 0 counts as not registered, and the lookup then answers null.
    const int name = registryManager ? registryManager->getNumber("Sect_1") : 0;
    return model && name != 0 ? model->findNode(name, nullptr, 0) : nullptr;
}

void LeverAnimationProcess::setup()
{
    Item* lever = item.get();
    if (!Item::isLive(lever)) {
        fail();
        return;
    }
    // Bit 0 asks for closing when 1 and opening when 0. Bit 2 overrides it with the opposite of
    // the present state: a closed lever gives 0, so the target is the open angle.
    value = arg;
    if (arg & 2)
        value = isOpen(lever) ? 1 : 0;
    if ((value & 1) && isOpen(lever))
        targetAngle_ = 0;
    else if (!(value & 1) && !isOpen(lever))
        targetAngle_ = openAngle;
    // Takes the first step within construction, using the current frame's time.
    run();
}

void LeverAnimationProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* lever = item.get();
    if (!world || !Item::isLive(lever) || !world->isShown(lever)) {
        fail();
        return;
    }
    ElementInstance* node = handleNode(lever);
    if (!node) {
        fail();
        return;
    }
    // Read back in whole degrees; the small margin keeps a stored whole angle from truncating one
    // degree short through the float round trip.
    const double w = std::clamp(static_cast<double>(node->getOrientation().w), -1.0, 1.0);
    // The quaternion's w is the cosine of half the angle, hence the doubling: 30 degrees is stored
    // as about 0.966. Without the clamp, a w rounded just above 1 would make acos answer NaN.
    angle_ = static_cast<std::int32_t>(2.0 * std::acos(w) * degreesPerRadian + 1e-3);
    // Frames shorter than a degree's time add up: their time is carried until it turns the handle.
    carriedMs_ += world->frameStep();
    // With nothing carried, a 16 ms frame turns 3 degrees and leaves 1 ms. The cap limits one run
    // to the full swing.
    const auto turn = static_cast<std::int32_t>(std::min<std::uint32_t>(carriedMs_ / msPerDegree, openAngle));
    carriedMs_ -= static_cast<std::uint32_t>(turn) * msPerDegree;
    // Clamping to the target prevents overshoot, so the equality test below is sure to be met at
    // the end.
    if (angle_ > targetAngle_)
        angle_ = std::max(angle_ - turn, targetAngle_);
    else if (angle_ < targetAngle_)
        angle_ = std::min(angle_ + turn, targetAngle_);
    node->setOrientation(Quaternion::fromAxisAngle(handleAxis, static_cast<float>(angle_) * radiansPerDegree));
    if (angle_ != targetAngle_)
        return;
    // The flag changes only on arrival, so a lever in mid-swing still counts as being in its old
    // state, for triggerLever too.
    if (angle_ == 0)
        lever->setFlags(lever->flags() & ~flagOpen);
    else if (angle_ == openAngle)
        lever->setFlags(lever->flags() | flagOpen);
    // Fired after the flag is updated, so whatever it starts sees the new state: 1 when closed, 0
    // when open.
    if (arg & 4)
        fireMechanismTrigger(lever, angle_ == 0 ? 1 : 0);
    fail();
}

int LeverAnimationProcess::save(std::FILE* file)
{
    // The carried time takes the first reserved word: a record from before it carries none.
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, recordVersion) && writeInt(file, angle_)
        && writeInt(file, targetAngle_) && writeWord(file, carriedMs_) && savefields::writeReservedWords(file, 3);
    return written ? 1 : 0;
}

int LeverAnimationProcess::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::int32_t angle = 0;
    std::int32_t target = 0;
    std::uint32_t carried = 0;
    // A record whose item handle is null is refused, and the members are set only after the whole
    // layer has been read.
    if (UsecodeProcess::load(file) != 1 || item.isNull() || !readWord(file, version) || version != recordVersion
        || !readInt(file, angle) || !readInt(file, target) || !readWord(file, carried)
        || !savefields::skipReservedWords(file, 3))
        return 0;
    angle_ = angle;
    targetAngle_ = target;
    // Keeps less than one degree's time: a stored 12 becomes 2.
    carriedMs_ = carried % msPerDegree;
    return 1;
}

void useLever(UsecodeArgs* args)
{
    // Overwrites the caller's request: 2 to switch to the other state plus 4 to fire the
    // mechanism.
    args->arg = 6;
    triggerLever(args);
}

void triggerLever(UsecodeArgs* args)
{
    Item* lever = args->item.get();
    if (!Item::isLive(lever))
        return;
    // Requests 0 and 1 are dropped when the lever is already there; 2 and 3 pass, since setup
    // turns them into a switch. One of setup's two target branches therefore applies.
    const int request = args->arg & 3;
    if ((request == 0 && isOpen(lever)) || (request == 1 && !isOpen(lever)))
        return;
    new LeverAnimationProcess(*args);
}

void restoreLeverPose(UsecodeArgs* args)
{
    Item* lever = args->item.get();
    if (args->arg == 0 || !Item::isLive(lever) || !isOpen(lever))
        return;
    // The angle is 60 degrees in radians. No flag is changed and no trigger fired.
    if (ElementInstance* node = LeverAnimationProcess::handleNode(lever))
        node->setOrientation(Quaternion::fromAxisAngle(handleAxis, 1.0471976f));
}
