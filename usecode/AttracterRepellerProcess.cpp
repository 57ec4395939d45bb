/*
 * Draws solid items and characters towards a pillar, or drives them away, in small steps.
 * triggerAttracter either starts a process or, with arg 0, only marks the pillar with an off
 * request. The process is a small state machine: run goes from Start to alternating Pace and Pull,
 * and on an off request to SwitchOff, which clears the flags and ends it. The pillar's flags are
 * the shared state, so a process that starts on a pillar already marked on raises the off request
 * instead of pulling. setup has to fix the reach and step before the first pull.
 */
#include "usecode/AttracterRepellerProcess.h"

#include "core/SaveFields.h"
#include "motion/movement/QOMovementCon.h"
#include "usecode/ItemMotion.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/Type.h"

#include <cmath>
#include <cstdlib>

using namespace savefields;

namespace {

constexpr int pillarType = 2234;
constexpr std::int32_t axisLimit = 8192;
constexpr std::int32_t nearSquared = 4096;

bool isCharacter(const Item* item)
{
    return item->type() < 512;
}

// Characters and pillars count as 1 whatever their type's weight. A missing type gives 0, and a
// weight byte of 200 reads as -56; affectedItems rejects both.
int attractionClass(const Item* item)
{
    if (isCharacter(item) || item->type() == pillarType)
        return 1;
    const Type* type = Type::get(item->type());
    // The type's weight byte, read signed: light items (classes 1 to 127) are pulled.
    return type ? static_cast<std::int8_t>(type->weight) : 0;
}

} // namespace

AttracterRepellerProcess::AttracterRepellerProcess()
{
    setName("AttracterRepellerProcess");
    procType = type;
}

AttracterRepellerProcess::AttracterRepellerProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("AttracterRepellerProcess");
    procType = type;
    setup();
}

// Called from the constructor, and itself calls run, so the Start stage is already done when
// construction ends.
void AttracterRepellerProcess::setup()
{
    Item* pillar = item.get();
    if (!Item::isLive(pillar)) {
        fail();
        return;
    }
    elapsed_ = 0;
    int strength = (arg >> 4) & 15;
    if (strength == 0)
        strength = 1;
    // The largest reach is 15 * 128 = 1920, whose square fits easily in 32 bits.
    const std::int32_t reach = (arg & 15) * 128;
    reachSquared_ = reach * reach;
    // Integer division: strength 1 gives steps of 33 units and strength 15 steps of 2, so a larger
    // strength means smaller steps.
    step_ = 400 / (strength * 12);
    // Must come before run: an off request left from earlier would send the new process from Pace
    // to SwitchOff.
    pillar->setFlags(pillar->flags() & ~flagOffRequest);
    state = Start;
    run();
}

std::vector<Item*> AttracterRepellerProcess::affectedItems(Item* pillar) const
{
    UsecodeWorld* world = usecodeWorld();
    std::vector<Item*> near;
    // The search is 64 units wider than the reach and serves only to gather candidates; pull and
    // switchOff each test the squared distance themselves.
    const float reach = std::sqrt(static_cast<float>(reachSquared_)) + 64.0f;
    world->collectInSphere(Vector3::fromPosition(world->position(pillar)), reach, near, maxItems);
    std::vector<Item*> affected;
    for (Item* candidate : near) {
        if (!Item::isLive(candidate) || candidate == pillar || !world->isShown(candidate))
            continue;
        // Passes only items that are solid and not compact.
        if ((candidate->flags() & (Item::flagSolid | Item::flagCompact)) != Item::flagSolid)
            continue;
        const int kind = attractionClass(candidate);
        if (kind >= 1 && kind <= 127)
            affected.push_back(candidate);
    }
    return affected;
}

// Halts the items within reach, so that none keeps drifting once the pillar is off. Characters are
// left out, since pull moves them by teleport and gives them no velocity.
void AttracterRepellerProcess::switchOff(Item* pillar)
{
    UsecodeWorld* world = usecodeWorld();
    pillar->setFlags(pillar->flags() & ~(flagOn | flagOffRequest));
    const WorldPoint centre = world->position(pillar);
    for (Item* candidate : affectedItems(pillar)) {
        if (isCharacter(candidate))
            continue;
        const WorldPoint at = world->position(candidate);
        const std::int32_t dx = at.x - centre.x;
        const std::int32_t dy = at.y - centre.y;
        const std::int32_t dz = at.z - centre.z;
        // Bounding each axis keeps the sum of squares below in range: 3 * 8192 * 8192 is about 201
        // million, well inside 32 bits.
        if (std::abs(dx) > axisLimit || std::abs(dy) > axisLimit || std::abs(dz) > axisLimit)
            continue;
        if (dx * dx + dy * dy + dz * dz <= reachSquared_)
            world->setVelocity(candidate, Vector3(), Vector3());
    }
    fail();
}

void AttracterRepellerProcess::pull()
{
    UsecodeWorld* world = usecodeWorld();
    Item* pillar = item.get();
    if (!world || !Item::isLive(pillar))
        return;
    const WorldPoint centre = world->position(pillar);
    for (Item* target : affectedItems(pillar)) {
        const WorldPoint at = world->position(target);
        // Offsets are taken from a point 16 units above the pillar's position.
        std::int32_t d[3] = {at.x - centre.x, at.y - centre.y, at.z - centre.z - 16};
        if (std::abs(d[0]) > axisLimit || std::abs(d[1]) > axisLimit || std::abs(d[2]) > axisLimit)
            continue;
        const std::int32_t distance = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // Targets closer than 64 units (4096 squared) are left where they are, when repelling too.
        if (distance > reachSquared_ || distance < nearSquared)
            continue;
        const bool character = isCharacter(target);
        // The moves below run against the sign of the offset, so negating it turns the pull into a
        // push.
        if (arg & 0x8000)
            for (std::int32_t& c : d)
                c = -c;
        const bool vertical = !character && !(arg & 0x4000);
        std::int32_t move[3] = {0, 0, 0};
        for (int axis = 0; axis < 3; ++axis) {
            if (axis == 2 && !vertical)
                break;
            // An axis whose offset is smaller than the step stays still, otherwise a pull would
            // overshoot. With step 33, offsets 100, -10 and 50 give moves of -33, 0 and -33.
            if (std::abs(d[axis]) < step_)
                continue;
            move[axis] = d[axis] < 0 ? step_ : -step_;
        }
        if (character) {
            // A character moves from its movement cylinder, which need not stand at its item.
            const QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(target));
            const Vector3 from = controller ? controller->getPositionRef() : Vector3::fromPosition(at);
            Vector3 point = from + Vector3(static_cast<float>(move[0]), static_cast<float>(move[1]), 0.0f);
            // If the teleport is refused, it is tried once more one unit higher; a second refusal
            // leaves the character for the next pull.
            if (!teleportCreature(target, point, true, 0.0f)) {
                point.z += 1.0f;
                teleportCreature(target, point, true, 0.0f);
            }
            continue;
        }
        const Quaternion pose = world->orientation(target);
        const WorldPoint to(at.x + move[0], at.y + move[1], static_cast<std::int16_t>(at.z + move[2]));
        // The combined move is tried first. Nothing more is done if it succeeds or if no axis has
        // to move.
        if (to == at || world->slideTo(target, to, pose, -1.0f, true, nullptr))
            continue;
        // With a single moving axis, the attempts below would only repeat the slide that has just
        // failed.
        if ((move[0] != 0) + (move[1] != 0) + (move[2] != 0) < 2)
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            if (move[axis] == 0)
                continue;
            // Each axis is tried alone from the starting place, in the order x, y, z, and the
            // first that succeeds ends the search, so a blocked item can still slip along an
            // obstacle.
            WorldPoint single = at;
            if (axis == 0)
                single.x += move[0];
            else if (axis == 1)
                single.y += move[1];
            else
                single.z = static_cast<std::int16_t>(at.z + move[2]);
            if (world->slideTo(target, single, pose, -1.0f, true, nullptr))
                break;
        }
    }
}

void AttracterRepellerProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* pillar = item.get();
    if (!world || !Item::isLive(pillar)) {
        fail();
        return;
    }
    switch (state) {
    case Start:
        if (pillar->flags() & flagOn) {
            pillar->setFlags(pillar->flags() | flagOffRequest);
            state = SwitchOff;
        } else {
            pillar->setFlags(pillar->flags() | flagOn);
            state = Pace;
        }
        break;
    case SwitchOff:
        // The request may have been withdrawn since the last run, as setup clears it; the process
        // then goes back to pacing.
        if (pillar->flags() & flagOffRequest)
            switchOff(pillar);
        else
            state = Pace;
        break;
    case Pace:
        // Both branches lead to Pull, so pulls come every second run whatever the frame step. An
        // off request is noticed only while elapsed_ is below 100.
        if (elapsed_ < 100) {
            if (pillar->flags() & flagOffRequest) {
                state = SwitchOff;
                break;
            }
            elapsed_ += world->frameStep();
        } else {
            elapsed_ -= 100;
        }
        state = Pull;
        break;
    default:
        pull();
        state = Pace;
        break;
    }
}

int AttracterRepellerProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, recordVersion)
        && writeInt(file, reachSquared_) && writeWord(file, elapsed_) && writeInt(file, step_)
        && writeReservedWords(file);
    return written ? 1 : 0;
}

int AttracterRepellerProcess::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::int32_t reach = 0;
    std::uint32_t elapsed = 0;
    std::int32_t step = 0;
    // The values go into locals first, so a refused record leaves this layer's members unchanged.
    // The order of reads must match save, and a record without an item is refused.
    if (UsecodeProcess::load(file) != 1 || item.isNull() || !readWord(file, version) || version != recordVersion
        || !readInt(file, reach) || !readWord(file, elapsed) || !readInt(file, step) || !skipReservedWords(file))
        return 0;
    reachSquared_ = reach;
    elapsed_ = elapsed;
    step_ = step;
    return 1;
}

void triggerAttracter(UsecodeArgs* args)
{
    Item* pillar = args->item.get();
    if (!Item::isLive(pillar))
        return;
    // Only the flag is set here; a running process acts on it when it next paces.
    if (args->arg == 0) {
        pillar->setFlags(pillar->flags() | AttracterRepellerProcess::flagOffRequest);
        return;
    }
    new AttracterRepellerProcess(*args);
}
