/*
 * Drives one eye item from frame to frame: a run first takes a waiting command word from the eye's
 * property 61, then advances moving lids, and once the look timer has run down it tests the
 * target's sight and turns the pupil to it. Whether the eye watches and whether its lids are open
 * stay in the item's flags, while the process holds the target, the timers and the movement under
 * way. The two event functions at the end work on the same property and flags and create the
 * process when one is needed.
 */
#include "usecode/MagicEyeProcess.h"

#include "core/Quaternion.h"
#include "core/RegistryManager.h"
#include "core/SaveFields.h"
#include "npc/ActivityQuery.h"
#include "npc/ActivityWorldQueries.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace savefields;

namespace magiceyeprocess {

constexpr float pi = 3.14159265358979f;
constexpr float degrees = pi / 180.0f;
const Vector3 lidAxis(1.0f, 0.0f, 0.0f);
// The two lists differ in length, so choosing between them passes on a bare pointer without a
// size; the closing 0 has to stay last to mark the end.
constexpr int eyeExclusions[] = {1033, 4252, 1298, 2131, 3441, 0};
constexpr int otherEyeExclusions[] = {1033, 4252, 1298, 2131, 3441, 4878, 4329, 4879, 0};
// A tagged target is sought this far around the eye and within this height of it.
constexpr int tagSearchRadius = 1408;
constexpr int tagSearchBand = 512;

// Wraps an angle in radians into [-pi, pi). fmod keeps the sign of its input, hence the correction
// for negative results: -3pi/2 becomes -pi/2 after the shift and fmod, 3pi/2 after the correction,
// and pi/2 in the end.
float normalised(float a)
{
    a = std::fmod(a + pi, 2.0f * pi);
    if (a < 0.0f)
        a += 2.0f * pi;
    return a - pi;
}

// Null without a world, without a model for the eye, or when the name has no registered number (id
// 0), so callers must test the result.
ElementInstance* node(const Item* eye, RegistryName name)
{
    const UsecodeWorld* world = usecodeWorld();
    const Element* model = world ? world->element(eye) : nullptr;
    const int id = registryManager ? registryManager->getNumber(name) : 0;
    return model && id != 0 ? model->findNode(id, nullptr, 0) : nullptr;
}

// Turns the two hinges by opposite angles about the same axis: 49 degrees puts one at 49 and the
// other at 311, which is -49. If either hinge is missing neither is moved, so the lids cannot end
// up lopsided.
void setLids(const Item* eye, float theta)
{
    ElementInstance* first = node(eye, "HINGE_1");
    ElementInstance* second = node(eye, "HINGE_2");
    if (!first || !second)
        return;
    first->setOrientation(Quaternion::fromAxisAngle(lidAxis, theta * degrees));
    second->setOrientation(Quaternion::fromAxisAngle(lidAxis, (360.0f - theta) * degrees));
}

bool has(const Item* item, std::uint32_t bit)
{
    return (item->flags() & bit) != 0;
}

void set(Item* item, std::uint32_t bit, bool on)
{
    item->setFlags(on ? item->flags() | bit : item->flags() & ~bit);
}

Item* nearestTagged(Item* eye, int tag)
{
    UsecodeWorld* world = usecodeWorld();
    return world ? world->findNearestTagged(eye, tag, tagSearchRadius, tagSearchBand, ActivityQuery::dropDormant)
                 : nullptr;
}

} // namespace magiceyeprocess

// Leaves setup() out, unlike the constructor below; load() fills in the state of a process made
// this way.
MagicEyeProcess::MagicEyeProcess()
{
    setName("MagicEyeProcess");
    procType = type;
}

MagicEyeProcess::MagicEyeProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("MagicEyeProcess");
    procType = type;
    setup();
}

void MagicEyeProcess::setLidState(int lidState)
{
    if (lidState_ == lidState)
        return;
    lidState_ = lidState;
    lidTime_ = 0;
}

// Turns the word that started the process into its first state. Kind 2 picks a tagged target,
// kinds 3 and 4 make a scripted process that only moves the lids, and anything else leaves the
// avatar as target. The word 0x2005, for example, is kind 2 with tag 5.
void MagicEyeProcess::setup()
{
    UsecodeWorld* world = usecodeWorld();
    Item* eye = item.get();
    if (!world || !Item::isLive(eye)) {
        fail();
        return;
    }
    lookTimer_ = 0;
    // Must come before the setLidState() calls below, which do nothing when the state is already
    // the one asked for.
    lidState_ = Still;
    lidTime_ = 0;
    scripted_ = 0;
    targetAvatar_ = 1;
    const std::int32_t word = world->getProperty(eye, mailbox);
    if (word != 0) {
        // Emptied once read, or the first run() would carry out the same word again as a command.
        world->setProperty(eye, mailbox, 0);
        const int kind = (word >> 12) & 15;
        if (kind == 2) {
            target_ = magiceyeprocess::nearestTagged(eye, word & 0xFFF);
            targetAvatar_ = 0;
        } else if (kind == 3) {
            scripted_ = 1;
            // The flag changes as the movement starts, not when it ends. Lids already open get no
            // movement, and the scripted process then ends at its first run.
            if (!magiceyeprocess::has(eye, flagOpen)) {
                setLidState(Opening);
                magiceyeprocess::set(eye, flagOpen, true);
            }
        } else if (kind == 4) {
            scripted_ = 1;
            if (magiceyeprocess::has(eye, flagOpen)) {
                setLidState(Closing);
                magiceyeprocess::set(eye, flagOpen, false);
            }
        }
    }
    magiceyeprocess::set(eye, flagWatching, true);
}

// Carries out a word that reached a process already running; run() has checked the world and the
// eye. Unlike setup(), kinds 3 and 4 do not make the process scripted, so the eye goes on watching
// and its next look may move the lids again. They are dropped while the lids are moving.
void MagicEyeProcess::command(Item* eye, std::int32_t word)
{
    // Tested before the kind is taken out, because -1 would decode as kind 15 and fall through to
    // the default. With scripted_ set, run() ends the process once the lids are still.
    if (word == -1) {
        scripted_ = 1;
        if (magiceyeprocess::has(eye, flagOpen)) {
            setLidState(Closing);
            magiceyeprocess::set(eye, flagOpen, false);
        }
        return;
    }
    switch ((word >> 12) & 15) {
    case 1:
        target_ = usecodeWorld()->avatar();
        break;
    case 2:
        target_ = magiceyeprocess::nearestTagged(eye, word & 0xFFF);
        break;
    case 3:
        if (lidState_ == Still && !magiceyeprocess::has(eye, flagOpen)) {
            setLidState(Opening);
            magiceyeprocess::set(eye, flagOpen, true);
        }
        break;
    case 4:
        if (lidState_ == Still && magiceyeprocess::has(eye, flagOpen)) {
            setLidState(Closing);
            magiceyeprocess::set(eye, flagOpen, false);
        }
        break;
    default:
        break;
    }
}

// Eases the lids over 500 units of frame time along half a cosine wave, slow at both ends. At
// lidTime_ 250, d is 0.5 and g is 0.5, so the lids stand at 24.5 degrees in either direction; at
// the end opening gives 0 and closing gives 49.
void MagicEyeProcess::moveLids(Item* eye)
{
    lidTime_ += static_cast<std::int32_t>(usecodeWorld()->frameStep());
    float d = static_cast<float>(lidTime_) * 0.002f;
    const bool done = d >= 1.0f;
    if (done)
        d = 1.0f;
    const float g = 1.0f - (std::cos(d * magiceyeprocess::pi) + 1.0f) * 0.5f;
    const float theta = lidState_ == Opening ? closedAngle - closedAngle * g : closedAngle * g;
    magiceyeprocess::setLids(eye, theta);
    // The state is reset after the angle is worked out, since theta depends on the direction of
    // the movement.
    if (done) {
        lidState_ = Still;
        lidTime_ = 0;
    }
}

// Puts the tests in order from property and distance to angle, and checks the line of sight last.
// The target must be within 200 units of height and less than 500 horizontally (250000 is 500
// squared).
std::optional<MagicEyeProcess::Sight> MagicEyeProcess::look(Item* eye, Item* target) const
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(eye) || !Item::isLive(target))
        return std::nullopt;
    // This test applies to eyes of exactly type 5146; for other eyes the target's property 32
    // plays no part.
    if (eye->type() == eyeType && world->getProperty(target, 32) >= 140)
        return std::nullopt;
    const Vector3 from = Vector3::fromPosition(world->position(eye));
    Vector3 to = Vector3::fromPosition(world->position(target));
    // An NPC is looked at halfway up its model.
    if (const Element* model = target->type() < 512 && world->isShown(target) ? world->element(target) : nullptr)
        to.z += model->cylinderHeight / 2.0f;
    const Vector3 d = world->wrapDelta(to, from);
    if (d.z < -200.0f || d.z > 200.0f || d.x * d.x + d.y * d.y >= 250000.0f)
        return std::nullopt;
    // Zero toward +y and -pi/2 toward +x. The eye's facing is its Z rotation plus half a turn, so
    // an eye with rotation pi looks straight at a target on +y.
    const float yaw = std::atan2(-d.x, d.y);
    const Sight sight{magiceyeprocess::normalised(magiceyeprocess::normalised(world->orientation(eye).getRotationZ() + magiceyeprocess::pi) - yaw),
                      std::sqrt(d.x * d.x + d.y * d.y), d.z};
    // The field of view narrows with distance: a target 75 degrees off the facing is seen at 150
    // units but not at 300.
    const float half = (sight.distance >= 200.0f ? 60.0f : 90.0f) * magiceyeprocess::degrees;
    if (sight.bearing < -half || sight.bearing > half)
        return std::nullopt;
    const Item* excused[] = {eye, target, nullptr};
    if (!isLineClear(from, to, excused, eye->type() == eyeType ? magiceyeprocess::eyeExclusions : magiceyeprocess::otherEyeExclusions))
        return std::nullopt;
    return sight;
}

bool MagicEyeProcess::sees(Item* eye, Item* target) const
{
    return look(eye, target).has_value();
}

void MagicEyeProcess::aimPupil(Item* eye, const Sight& sight) const
{
    ElementInstance* pitchNode = magiceyeprocess::node(eye, "Sect_1");
    ElementInstance* yawNode = magiceyeprocess::node(eye, "Sect_2");
    if (!pitchNode || !yawNode)
        return;
    // Sixty degrees either way. Nearer than 200 units a target is seen up to 90 degrees off, so at
    // 80 degrees the pupil stops at 60.
    const float rel = std::clamp(sight.bearing, -1.0471976f, 1.0471976f);
    yawNode->setOrientation(Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), -rel));
    // Level gives 0 and a target above gives a negative pitch: with distance 100 and rise 100,
    // atan2 is -pi/4 and the result -pi/4.
    const float pitch = magiceyeprocess::normalised(-std::atan2(-sight.distance, sight.rise) - magiceyeprocess::pi / 2.0f);
    pitchNode->setOrientation(Quaternion::fromEuler(pitch, 0.0f, 0.0f));
}

void MagicEyeProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* eye = item.get();
    if (!world || !Item::isLive(eye) || !world->isShown(eye) || !magiceyeprocess::has(eye, flagWatching)) {
        fail();
        return;
    }
    // The avatar is looked up here rather than in setup(), and before the mailbox is read, so that
    // a command in the same run can still replace the target.
    if (targetAvatar_) {
        targetAvatar_ = 0;
        target_ = world->avatar();
    }
    if (const std::int32_t word = world->getProperty(eye, mailbox); word != 0) {
        world->setProperty(eye, mailbox, 0);
        command(eye, word);
    }
    // A scripted process does nothing but finish its movement, then ends on the following run. A
    // watching one goes on to look while its lids move.
    if (lidState_ != Still) {
        moveLids(eye);
        if (scripted_)
            return;
    }
    if (scripted_) {
        fail();
        return;
    }
    const auto step = static_cast<std::int32_t>(world->frameStep());
    // With 200 on the timer and steps of 50, the fourth run looks again. The pupil therefore
    // follows in steps, not every frame.
    if (step < lookTimer_) {
        lookTimer_ -= step;
        return;
    }
    Item* watched = target_.get();
    if (!Item::isLive(watched)) {
        fail();
        return;
    }
    if (const std::optional<Sight> sight = look(eye, watched)) {
        // Lids in motion are left to finish. If the target is lost while they open, nothing
        // happens now and a later look closes them, so the triggers come in step with the flag.
        if (lidState_ == Still && !magiceyeprocess::has(eye, flagOpen)) {
            setLidState(Opening);
            magiceyeprocess::set(eye, flagOpen, true);
            fireMechanismTrigger(eye, 0);
            eye->playSound("Open", "Magic Eye", 0);
        }
        aimPupil(eye, *sight);
        lookTimer_ = 200;
        return;
    }
    if (lidState_ == Still && magiceyeprocess::has(eye, flagOpen)) {
        setLidState(Closing);
        magiceyeprocess::set(eye, flagOpen, false);
        fireMechanismTrigger(eye, 1);
        eye->playSound("Close", "Magic Eye", 0);
    }
    // An eye that sees nothing looks again after 1000 units, against 200 while it has the target
    // in sight.
    lookTimer_ = 1000;
}

// Clears the watching flag only for a scripted process. An eye whose process ends for another
// reason, such as no longer being shown, keeps it, and eyeEnteredFastArea() starts it again from
// that flag.
void MagicEyeProcess::terminate()
{
    if (Item* eye = item.get(); scripted_ && Item::isLive(eye))
        magiceyeprocess::set(eye, flagWatching, false);
    UsecodeProcess::terminate();
}

int MagicEyeProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, recordVersion)
        && writeWord(file, target_.save()) && writeInt(file, lookTimer_) && writeInt(file, lidState_)
        && writeInt(file, lidTime_) && writeInt(file, scripted_) && writeReservedWords(file);
    return written ? 1 : 0;
}

// Reads into locals first and resolves the target last, so a short or mismatched record leaves
// this class's own fields as they were. The order must match save().
int MagicEyeProcess::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::int32_t look = 0;
    std::int32_t lids = 0;
    std::int32_t lidTime = 0;
    std::int32_t scripted = 0;
    if (UsecodeProcess::load(file) != 1 || item.isNull() || !readWord(file, version) || version != recordVersion
        || !readWord(file, row) || !readInt(file, look) || !readInt(file, lids) || !readInt(file, lidTime)
        || !readInt(file, scripted) || !skipReservedWords(file) || !loadItemRow(target_, row))
        return 0;
    lookTimer_ = look;
    lidState_ = lids;
    lidTime_ = lidTime;
    scripted_ = scripted;
    // Otherwise the first run would replace the loaded target with the avatar.
    targetAvatar_ = 0;
    return 1;
}

void eyeEnteredFastArea(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* eye = args->item.get();
    if (!world || !Item::isLive(eye) || args->arg == 0)
        return;
    // Cleared before the process is created, because setup() would carry out a word left over from
    // earlier.
    world->setProperty(eye, MagicEyeProcess::mailbox, 0);
    if (!magiceyeprocess::has(eye, MagicEyeProcess::flagOpen))
        magiceyeprocess::setLids(eye, MagicEyeProcess::closedAngle);
    if (magiceyeprocess::has(eye, MagicEyeProcess::flagWatching))
        new MagicEyeProcess(*args);
    if (magiceyeprocess::has(eye, MagicEyeProcess::flagGlowing))
        if (Element* model = world->element(eye))
            model->setMaterialFrame(-1, 7);
}

// Kinds 1 to 4 go through the mailbox, kind 0 stops a watching eye, and 5 and 6 switch the glow
// directly. The glow flag changes even when the eye is not shown; the model is touched only when
// it is.
void signalEye(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* eye = args->item.get();
    if (!world || !Item::isLive(eye))
        return;
    const int kind = (args->arg >> 12) & 15;
    const bool watching = magiceyeprocess::has(eye, MagicEyeProcess::flagWatching);
    const bool glowing = magiceyeprocess::has(eye, MagicEyeProcess::flagGlowing);
    Element* model = world->isShown(eye) ? world->element(eye) : nullptr;
    switch (kind) {
    case 0:
        // A stop is stored as -1 because 0 in the mailbox means that no command waits.
        if (watching)
            world->setProperty(eye, MagicEyeProcess::mailbox, -1);
        break;
    case 5:
        if (glowing) {
            magiceyeprocess::set(eye, MagicEyeProcess::flagGlowing, false);
            if (model)
                model->setMaterialMode6(true, false);
        }
        break;
    case 6:
        if (!glowing) {
            magiceyeprocess::set(eye, MagicEyeProcess::flagGlowing, true);
            if (model)
                model->setMaterialMode6(true, true);
        }
        break;
    case 1:
    case 2:
    case 3:
    case 4:
        // Stored before the process is created, since its setup() reads the word during
        // construction; a process already running picks it up in its next run().
        world->setProperty(eye, MagicEyeProcess::mailbox, args->arg);
        if (!watching)
            new MagicEyeProcess(*args);
        break;
    default:
        break;
    }
}
