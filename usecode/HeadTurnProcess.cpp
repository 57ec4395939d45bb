/*
 * Each frame the process adds the frame's game time to its clock, works out where the target is
 * now and hands that point to headAimAt, which aims the looker's head limiter or builds one. It
 * ends when its time is up or the looker is no longer live and shown. On the way out terminate
 * releases the limiter, unless abandon has dropped the looker first.
 */
#include "usecode/HeadTurnProcess.h"

#include "core/SaveFields.h"
#include "motion/animation/JointLimit.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/HeadTurning.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

namespace {

// The target's model node "HEAD", or null.
ElementInstance* headOf(Item* target)
{
    UsecodeWorld* world = usecodeWorld();
    Element* model = world && Item::isLive(target) && world->isShown(target) ? world->element(target) : nullptr;
    const int node = headturn::headNode();
    return model && node > 0 ? model->findNode(node, nullptr, 0) : nullptr;
}

} // namespace

HeadTurnProcess::HeadTurnProcess()
{
    setName("HeadTurnProcess");
    procType = type;
    setRunMask(63);
}

HeadTurnProcess::HeadTurnProcess(Item* looker, Item* target, std::uint32_t durationMs) : HeadTurnProcess()
{
    looker_ = looker;
    if (target)
        target_ = target;
    duration_ = durationMs;
    // Decided once, at the start: a target whose head node cannot be found now is aimed at through
    // aimPointOf for the whole run.
    trackHead_ = headOf(target) ? 1 : 0;
    addItem(looker);
    setMapToCurrent();
}

void HeadTurnProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    elapsed_ += world ? world->frameStep() : 0;
    Item* looker = looker_.get();
    // With a duration of 3000 and frames of 16 ms, frame 188 brings the clock to 3008 and ends the
    // look.
    const bool timeUp = duration_ != untilEnded && elapsed_ >= duration_;
    if (!world || !Item::isLive(looker) || !world->isShown(looker) || timeUp) {
        fail();
        return;
    }
    Item* target = target_.get();
    // A missing target does not end the process. The limiter keeps its last point, which is how
    // lookAtPoint holds a fixed point with a null target.
    if (!Item::isLive(target))
        return;
    Vector3 point = headturn::aimPointOf(target);
    if (trackHead_) {
        if (ElementInstance* head = headOf(target)) {
            world->element(target)->updateTransforms();
            point = head->getWorldPosition();
        } else {
            // From here on the raised item position is used; later frames do not search for the
            // node again.
            trackHead_ = 0;
        }
    }
    headAimAt(looker, point);
}

void HeadTurnProcess::terminate()
{
    if (JointLimit* limit = headturn::limiter(looker_.get()))
        limit->release();
    ItemProcess::terminate();
}

void HeadTurnProcess::abandon()
{
    // Must come before fail: with the handle empty, terminate finds no limiter to release, so the
    // new owner keeps it.
    looker_.release();
    fail();
}

int HeadTurnProcess::save(std::FILE* file)
{
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion)
        && writeWord(file, looker_.save()) && writeWord(file, target_.save()) && writeWord(file, elapsed_)
        && writeWord(file, duration_) && writeWord(file, trackHead_) && writeZeros(file, 3);
    return written ? 1 : 0;
}

int HeadTurnProcess::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    // Read into locals first, so a short layer leaves this class's fields as they were.
    std::uint32_t version = 0, looker = 0, target = 0, elapsed = 0, duration = 0, track = 0;
    if (!readWord(file, version) || version != layerVersion || !readWord(file, looker) || !readWord(file, target)
        || !readWord(file, elapsed) || !readWord(file, duration) || !readWord(file, track) || !skipWords(file, 3))
        return 0;
    looker_.load(looker);
    target_.load(target);
    elapsed_ = elapsed;
    duration_ = duration;
    trackHead_ = track;
    return 1;
}
