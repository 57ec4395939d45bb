#include "usecode/NewItemMover.h"

#include "motion/animation/FrameCallbackTable.h"
#include "core/SaveFields.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

using namespace savefields;

namespace {

constexpr std::uint32_t usecodeRunMask = 63;

bool writeState(std::FILE* file, const auto& s)
{
    const Quaternion& q = s.fixedOrientation;
    return writeWord(file, s.mode) && writeFloat(file, s.motion.remaining) && writeFloat(file, s.motion.travelled)
        && writePoint(file, s.motion.target) && writeVector(file, s.motion.current) && writeFloat(file, s.motion.speed)
        && writeVector(file, s.motion.velocity) && writeVector(file, s.spinAxis) && writeFloat(file, s.spinRate)
        && writeFloat(file, s.spinBudget) && writeWord(file, s.stepTime) && writeVector(file, s.startPosition)
        && writeVector(file, s.actualPosition) && writeFloat(file, q.w) && writeFloat(file, q.x)
        && writeFloat(file, q.y) && writeFloat(file, q.z) && writeInt(file, s.finish.index) && writeInt(file, s.finish.a)
        && writeInt(file, s.finish.b) && writeInt(file, s.step.index) && writeInt(file, s.step.a)
        && writeInt(file, s.step.b);
}

bool readState(std::FILE* file, auto& s)
{
    Quaternion& q = s.fixedOrientation;
    return readWord(file, s.mode) && readFloat(file, s.motion.remaining) && readFloat(file, s.motion.travelled)
        && readPoint(file, s.motion.target) && readVector(file, s.motion.current) && readFloat(file, s.motion.speed)
        && readVector(file, s.motion.velocity) && readVector(file, s.spinAxis) && readFloat(file, s.spinRate)
        && readFloat(file, s.spinBudget) && readWord(file, s.stepTime) && readVector(file, s.startPosition)
        && readVector(file, s.actualPosition) && readFloat(file, q.w) && readFloat(file, q.x) && readFloat(file, q.y)
        && readFloat(file, q.z) && readInt(file, s.finish.index) && readInt(file, s.finish.a)
        && readInt(file, s.finish.b) && readInt(file, s.step.index) && readInt(file, s.step.a)
        && readInt(file, s.step.b);
}

} // namespace

NewItemMover::NewItemMover()
{
    setName("NewItemMover");
    procType = type;
    setRunMask(usecodeRunMask);
}

void NewItemMover::begin(Item* moved, std::uint32_t modeBits)
{
    item = moved;
    s.mode = modeBits;
    addItem(moved);
    setMapToCurrent();
    if (const UsecodeWorld* world = usecodeWorld(); world && moved)
        s.startPosition = Vector3::fromPosition(world->position(moved));
    s.actualPosition = s.startPosition;
}

NewItemMover::NewItemMover(Item* moved, const WorldPoint& target, float speed, std::uint32_t modeBits) : NewItemMover()
{
    begin(moved, modeBits);
    s.motion.init(WorldPoint(s.startPosition), target);
    s.motion.setSpeed(speed);
    if (s.mode & endless)
        s.motion.remaining = 10000.0f;
}

NewItemMover::NewItemMover(Item* moved, const Vector3& axis, float rate, std::uint32_t modeBits, float budget)
    : NewItemMover(moved, WorldPoint(), 0.0f, axis, rate, modeBits, budget)
{
    s.motion.init(WorldPoint(s.startPosition), WorldPoint(s.startPosition));
    s.motion.setSpeed(0.0f);
}

NewItemMover::NewItemMover(Item* moved, const WorldPoint& target, float speed, const Vector3& axis, float rate,
                           std::uint32_t modeBits, float budget)
    : NewItemMover(moved, target, speed, modeBits | spin)
{
    s.spinAxis = axis;
    s.spinRate = rate;
    s.spinBudget = budget;
}

void NewItemMover::setCallback(int index, int a, int b)
{
    s.finish = {index, a, b};
}

void NewItemMover::setStepCallback(int index, int a, int b)
{
    s.step = {index, a, b};
}

void NewItemMover::report(int status)
{
    const Callback callback = s.finish;
    s.finish = {};
    if (const auto function = FrameCallbackTable::get(callback.index).moverFinished)
        function(this, status, callback.a, callback.b);
}

void NewItemMover::end(int status)
{
    report(status);
    fail();
}

void NewItemMover::terminate()
{
    if (s.finish.index != 0)
        report(0);
    ItemProcess::terminate();
}

void NewItemMover::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* moved = item.get();
    if (!world || !moved || !(moved->flags() & Item::flagShown)) {
        end(0);
        return;
    }
    s.stepTime += world->frameStep();
    s.actualPosition = Vector3::fromPosition(world->position(moved));

    const float dt = static_cast<float>(s.stepTime);
    const float d = s.motion.speed * dt;
    s.motion.remaining -= d;
    s.motion.travelled += d;
    WorldPoint candidate;
    if (!(s.mode & endless) && s.motion.remaining <= 0.0f) {
        candidate = s.motion.target;
    } else {
        s.motion.current += s.motion.velocity * dt;
        candidate = WorldPoint(s.motion.current);
    }

    if ((s.mode & grow) && world->isShown(moved)) {
        const float g = std::min(0.1f, dt * s.motion.speed / 1500.0f);
        world->setScale(moved, world->scale(moved) + Vector3(g, g, g), true);
    }

    Quaternion orientation = (s.mode & fixedBase) ? s.fixedOrientation : world->orientation(moved);
    if (s.mode & spin) {
        float angle = dt * s.spinRate;
        if (s.mode & limitedSpin) {
            if (angle < s.spinBudget) {
                s.spinBudget -= angle;
            } else {
                angle = s.spinBudget;
                s.spinBudget = 0.0f;
            }
        }
        orientation = Quaternion::product(orientation, Quaternion::fromAxisAngle(s.spinAxis, angle));
        orientation.normalize();
    }
    s.stepTime = 0;

    const Vector3 before = s.actualPosition;
    bool placed = false;
    if (s.mode & noCollision) {
        placed = world->place(moved, candidate, orientation, false);
    } else if (!(moved->flags() & Item::flagSolid)) {
        placed = world->place(moved, candidate, orientation, true);
        if (placed && (s.mode & settle) && world->canPlace(world->appearance(moved), candidate, orientation))
            moved->setFlagWord(moved->flags() | Item::flagSolid);
    } else {
        WorldPoint reached = WorldPoint(s.actualPosition);
        placed = world->slideTo(moved, candidate, orientation, s.motion.speed, s.mode & slideSwitch, &reached);
        if (s.motion.speed != 0.0f)
            s.actualPosition = Vector3::fromPosition(reached);
    }

    if (placed) {
        if ((s.motion.speed > 0.0f && s.motion.remaining <= 0.0f) || ((s.mode & limitedSpin) && s.spinBudget == 0.0f)) {
            end(1);
            return;
        }
        if (const auto function = FrameCallbackTable::get(s.step.index).moverStep)
            function(this, s.step.a, s.step.b);
        return;
    }

    if (s.mode & creep) {
        // The slide's stop point is where the body's centre met what is in the way, and the slide
        // leaves the item short of it (where it stood, or where it last fitted): the item creeps on
        // from there toward the stop point, a unit at a time, as far as it fits.
        const Vector3 delta = s.actualPosition - before;
        const float m = std::max({std::fabs(delta.x), std::fabs(delta.y), std::fabs(delta.z)});
        if (m != 0.0f && item.get()) {
            const Vector3 unit = delta / m;
            const int n = static_cast<int>(m + 0.5f);
            const Vector3 from = Vector3::fromPosition(world->position(item.get()));
            for (int k = 1; k <= n; ++k) {
                Item* current = item.get();
                if (!current
                    || !world->place(current, WorldPoint(from + unit * static_cast<float>(k)), world->orientation(current),
                                     true))
                    break;
            }
        }
    }
    end(1);
}

int NewItemMover::save(std::FILE* file)
{
    static const std::uint8_t reserved[16] = {};
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeWord(file, item.save())
        && writeState(file, s) && writeBytes(file, reserved, sizeof reserved);
    return written ? 1 : 0;
}

int NewItemMover::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    State loaded;
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::uint8_t reserved[16];
    if (!readWord(file, version) || version != layerVersion || !readWord(file, row) || !readState(file, loaded)
        || !readBytes(file, reserved, sizeof reserved))
        return 0;
    const Quaternion& q = loaded.fixedOrientation;
    const bool finite = isFinite(loaded.motion.current) && isFinite(loaded.motion.velocity)
        && isFinite(loaded.spinAxis) && isFinite(loaded.startPosition) && isFinite(loaded.actualPosition)
        && isFinite(Vector3(loaded.motion.remaining, loaded.motion.travelled, loaded.motion.speed))
        && isFinite(Vector3(loaded.spinRate, loaded.spinBudget, q.w)) && isFinite(Vector3(q.x, q.y, q.z));
    if (!finite)
        return 0;
    item.load(row);
    // An index outside the table names no callback.
    if (!FrameCallbackTable::isValid(loaded.finish.index))
        loaded.finish = {};
    if (!FrameCallbackTable::isValid(loaded.step.index))
        loaded.step = {};
    s = loaded;
    return 1;
}

NewItemMover* startItemMover(Item* item, const WorldPoint& target, float speed, std::uint32_t mode)
{
    return new NewItemMover(item, target, speed, mode);
}

NewItemMover* startItemMoverWithVelocity(Item* item, const Vector3& spinAxis, float spinRate, std::uint32_t mode,
                                         float spinBudget)
{
    return new NewItemMover(item, spinAxis, spinRate, mode, spinBudget);
}

NewItemMover* startItemMoverSpinning(Item* item, const WorldPoint& target, float speed, const Vector3& spinAxis,
                                     float spinRate, std::uint32_t mode, float spinBudget)
{
    return new NewItemMover(item, target, speed, spinAxis, spinRate, mode, spinBudget);
}
