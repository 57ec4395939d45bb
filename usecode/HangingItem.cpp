/*
 * Swings and spins a hanging item as two separate damped oscillations around its rest orientation.
 * Two packed words give period, amplitude and decay, which unpack() spreads into swing_ and spin_.
 * In run() a push flag or a rise in wind goes through excite(), which sets phase and elapsed time,
 * and advance() turns those into an angle. The item is then placed at the combined rotation, and
 * the clocks move on only if it fitted. The use and damage handlers move nothing themselves: they
 * set flags for run() to consume.
 */
#include "usecode/HangingItem.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "scene/Element.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

using namespace savefields;

namespace hangingitem {

constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float radiansPerDegree = 0.017453292f;
constexpr int swingProperty = 61;
constexpr int spinProperty = 65;
constexpr std::uint32_t elementSkipsFrames = 0x2000;
constexpr int reservedWords = 4;
// Makes decay read as seconds: strength is exp(1000k / elapsed) - 1 with k = decay x ln 1.5, so at
// decay x 1000 ms it is one half.
const float lnOneAndAHalf = std::log(1.5f);

// An oscillation's elapsed time t ms later; the longest time stays the longest.
std::int32_t later(std::int32_t elapsed, std::int32_t t)
{
    return elapsed > std::numeric_limits<std::int32_t>::max() - t ? std::numeric_limits<std::int32_t>::max()
                                                                   : elapsed + t;
}

// (r x n) / 32767 with r from the 15-bit generator.
int draw(int n)
{
    // Gives 0 to n, but n itself only for r = 32767: with n = 2, r up to 16383 gives 0 and 16384
    // to 32766 gives 1.
    return random15() * n / 32767;
}

// Periods are in tenths of a second, decays in seconds and amplitudes in degrees, except that a
// spin without spinInDegrees counts whole turns. A spread is the most that draw() adds to its base
// value.
struct Defaults {
    std::array<int, 3> types; // 0 ends a short list; a range is given by rangeLast
    int rangeLast;
    int swingPeriod, swingPeriodSpread, swingAmplitude, swingDecay, swingDecaySpread;
    int spinPeriod, spinPeriodSpread;
    bool spinInDegrees;
    int spinAmplitude, spinDecay, spinDecaySpread;
};

const std::array<Defaults, 6> defaults{{
    {{2621, 2635, 2636}, 0, 9, 5, 60, 3, 2, 9, 11, false, 2, 8, 5},
    {{2631, 2639, 0}, 0, 11, 4, 60, 4, 2, 20, 6, false, 1, 1, 0},
    {{3378, 0, 0}, 0, 20, 5, 45, 4, 3, 13, 5, true, 45, 4, 0},
    {{3443, 3530, 0}, 0, 19, 5, 15, 4, 3, 13, 5, true, 20, 4, 0},
    {{3577, 3578, 0}, 0, 14, 4, 30, 4, 3, 8, 5, true, 30, 2, 0},
    {{4498, 0, 0}, 4506, 18, 5, 60, 2, 3, 9, 3, true, 15, 1, 0},
}};
const Defaults otherType{{0, 0, 0}, 0, 18, 5, 60, 4, 3, 9, 3, true, 15, 1, 0};

const Defaults& defaultsOf(int itemType)
{
    for (const Defaults& d : defaults) {
        if (d.rangeLast != 0 && itemType >= d.types[0] && itemType <= d.rangeLast)
            return d;
        // The 0 that pads a short list must not match an item of type 0, which falls through to
        // otherType.
        if (std::find(d.types.begin(), d.types.end(), itemType) != d.types.end() && itemType != 0)
            return d;
    }
    return otherType;
}

constexpr std::array<int, 12> creakTypes{578, 589, 593, 598, 829, 1305, 1306, 2468, 2469, 3543, 3544, 4583};

bool creaks(int itemType)
{
    return std::find(creakTypes.begin(), creakTypes.end(), itemType) != creakTypes.end() || itemType == 4584
           || (itemType >= 1243 && itemType <= 1253) || (itemType >= 2462 && itemType <= 2464);
}

bool writeQ(std::FILE* file, const Quaternion& q)
{
    return writeFloat(file, q.w) && writeFloat(file, q.x) && writeFloat(file, q.y) && writeFloat(file, q.z);
}

bool readQ(std::FILE* file, Quaternion& q)
{
    return readFloat(file, q.w) && readFloat(file, q.x) && readFloat(file, q.y) && readFloat(file, q.z);
}

} // namespace hangingitem

std::int32_t HangingItem::defaultSwingWord(int itemType)
{
    const hangingitem::Defaults& d = hangingitem::defaultsOf(itemType);
    const int period = d.swingPeriod + hangingitem::draw(d.swingPeriodSpread);
    const int decay = d.swingDecay + hangingitem::draw(d.swingDecaySpread);
    // Layout from the low bit: on (1 bit), then period, amplitude and decay (6 each). Period 9,
    // amplitude 60 and decay 3 give 1 + 18 + 7680 + 24576 = 32275.
    return 1 | (period & 0x3F) << 1 | (d.swingAmplitude & 0x3F) << 7 | (decay & 0x3F) << 13;
}

std::int32_t HangingItem::defaultSpinWord(int itemType)
{
    const hangingitem::Defaults& d = hangingitem::defaultsOf(itemType);
    const int period = d.spinPeriod + hangingitem::draw(d.spinPeriodSpread);
    const int decay = d.spinDecay + hangingitem::draw(d.spinDecaySpread);
    // The on field is three bits wide here, and bit 9 tells degrees from whole turns: period 9, 15
    // degrees and decay 1 give 3 + 72 + 512 + 15360 + 65536 = 81483.
    return 3 | (period & 0x3F) << 3 | (d.spinInDegrees ? 1 << 9 : 0) | (d.spinAmplitude & 0x3F) << 10
           | (decay & 0x3F) << 16;
}

HangingItem::HangingItem()
{
    setName("HangingItem");
    procType = type;
}

HangingItem::HangingItem(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("HangingItem");
    procType = type;
    Item* hanging = item.get();
    const UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(hanging) || !world)
        return;
    w1_ = world->getProperty(hanging, hangingitem::swingProperty);
    // Zero stands for no setting, so a default is drawn; a nonzero word with its low bit clear
    // keeps the swing off instead.
    if (w1_ == 0)
        w1_ = defaultSwingWord(hanging->type());
    w2_ = world->getProperty(hanging, hangingitem::spinProperty);
    if (w2_ == 0)
        w2_ = defaultSpinWord(hanging->type());
    unpack();
    rest_ = lastGood_ = world->orientation(hanging);
    state = 0;
    removeItem(hanging);
    swingSide_ = 0;
    // The swing turns about local x, so the item moves along local y; this is that direction in
    // the world, which run() compares with pushes and wind.
    hingeAxis_ = Vector3(0.0f, 1.0f, 0.0f).rotated(rest_);
    // Starting from the present wind keeps a steady wind from counting as a gust on the first
    // run().
    lastWind_ = world->windStrength();
}

void HangingItem::unpack()
{
    const auto w1 = static_cast<std::uint32_t>(w1_);
    const auto w2 = static_cast<std::uint32_t>(w2_);
    swing_.on = static_cast<std::int32_t>(w1 & 1);
    swing_.period = static_cast<std::int32_t>((w1 >> 1) & 0x3F);
    swing_.amplitude = static_cast<std::int32_t>((w1 >> 7) & 0x3F);
    swing_.decay = static_cast<float>((w1 >> 13) & 0x3F);
    spin_.on = static_cast<std::int32_t>(w2 & 7);
    spin_.period = static_cast<std::int32_t>((w2 >> 3) & 0x3F);
    spin_.amplitude = static_cast<std::int32_t>((w2 >> 10) & 0x3F);
    if (!(w2 & (1u << 9)))
        spin_.amplitude *= 360;
    spin_.decay = static_cast<float>((w2 >> 16) & 0x3F);
    swing_.k = swing_.decay * hangingitem::lnOneAndAHalf;
    spin_.k = spin_.decay * hangingitem::lnOneAndAHalf;
}

void HangingItem::excite(Oscillation& o, float s)
{
    const float period = static_cast<float>(o.period) * 100.0f;
    const float reach = static_cast<float>(o.amplitude) * s;
    if (period <= 0.0f || reach <= 0.0f)
        return; // such an axis stays still
    // Picks the phase at which the new strength gives the present angle, so the motion carries on
    // without a jump. Period 10, amplitude 60 and s = 0.5 reach 30 degrees; from 15 degrees,
    // asin(0.5) gives 83 ms. An angle beyond the reach is clamped to a quarter period.
    const float ratio = std::clamp(o.angle / reach, -1.0f, 1.0f);
    o.phase = static_cast<std::int32_t>(std::asin(ratio) * period / hangingitem::twoPi);
    o.elapsed = 0;
    // Solves the decay formula of advance() for time, so that strength starts at s. With decay 4
    // and s = 1 that is about 2339 ms, and strength is down to 0.5 at 4000. With decay 0 the
    // motion does not fade.
    if (o.decay > 0.0f) {
        // A strength too small for ln(s + 1) to tell from 0 gives no time an int can hold: it takes
        // the longest, at which the oscillation is already below half a degree and stops.
        const float elapsed = 1000.0f * o.k / std::log(s + 1.0f);
        o.elapsed = elapsed < static_cast<float>(std::numeric_limits<std::int32_t>::max())
                        ? static_cast<std::int32_t>(elapsed)
                        : std::numeric_limits<std::int32_t>::max();
    }
    o.running = 1;
}

bool HangingItem::advance(Oscillation& o)
{
    const float period = static_cast<float>(o.period) * 100.0f;
    // A damped axis with no elapsed time would divide by zero below, so it stops instead.
    if (period <= 0.0f || (o.decay > 0.0f && o.elapsed <= 0)) {
        o.running = 0;
        o.strength = 0.0f;
        return false;
    }
    o.angle = static_cast<float>(o.amplitude) * std::sin(hangingitem::twoPi * static_cast<float>(o.phase) / period);
    bool going = true;
    if (o.decay > 0.0f) {
        o.strength = std::exp(1000.0f * o.k / static_cast<float>(o.elapsed)) - 1.0f;
        // Ends once the largest possible angle is under half a degree: at amplitude 60 that is a
        // strength below about 0.0083. The last angle is still applied, as active is set either
        // way.
        if (o.strength * static_cast<float>(o.amplitude) < 0.5f) {
            o.strength = 0.0f;
            o.running = 0;
            going = false;
        }
        o.angle *= o.strength;
    }
    o.active = 1;
    return going;
}

void HangingItem::creak(float lookahead)
{
    const std::int32_t sign = lookahead > 0.0f ? 1 : -1;
    Item* hanging = item.get();
    UsecodeWorld* world = usecodeWorld();
    // The sign flips near the ends of the swing, and each flip can creak once. A zero lastSign_
    // means no earlier reading, so the first call is silent.
    if (sign != lastSign_ && lastSign_ != 0 && swing_.strength > 0.05f && world && hangingitem::creaks(hanging->type())) {
        if (const int use = world->soundCategoryId("Use"); use >= 0) {
            world->playItemSound(hanging, use, false);
            world->setItemSoundLevel(hanging, 2 + static_cast<int>(100.0f * (swing_.strength - 0.05f)),
                                     60 + static_cast<int>(25.0f * (swing_.strength - 0.05f)));
        }
    }
    lastSign_ = sign;
}

void HangingItem::run()
{
    Item* hanging = item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(hanging) || !world) {
        fail();
        return;
    }
    if (!world->isShown(hanging)) {
        // A later process takes its rest orientation from the item as it stands, so the item must
        // be back at rest_ before this one ends.
        world->place(hanging, world->position(hanging), rest_, false);
        hanging->setFlags(hanging->flags() & ~(flagMoving | impulseFlags));
        terminate();
        return;
    }
    const Element* model = world->element(hanging);
    // draw(3) is below 2 for about two thirds of the values, so such a model moves on about one
    // frame in three. Push flags stay set for a later frame, but a wind change in a skipped frame
    // is dropped.
    if (model && (model->flags & hangingitem::elementSkipsFrames) && hangingitem::draw(3) < 2) {
        lastWind_ = world->windStrength();
        return;
    }
    const std::int32_t t = static_cast<std::int32_t>(world->frameStep());
    swing_.active = spin_.active = 0;
    impulse_ = 0;
    newSwing_ = newSpin_ = 0.0f;
    flagSnapshot_ = static_cast<std::int32_t>(hanging->flags());
    // The three bits weigh 1, 2 and 4, so a full push of 7 adds 1.0 and the pair set by
    // useHangingItem() adds 3/7, about 0.43.
    impulse_ = ((hanging->flags() & 0x8000) ? 1 : 0) | ((hanging->flags() & 0x10000) ? 2 : 0)
               | ((hanging->flags() & 0x20000) ? 4 : 0);
    const int wind = world->windStrength();
    if (impulse_) {
        newSwing_ = std::min(1.0f, swing_.strength + static_cast<float>(impulse_) / 7.0f);
        newSpin_ = std::min(1.0f, spin_.strength + static_cast<float>(impulse_) / 7.0f);
        const Item* pusher = other.get();
        const Vector3 from = Item::isLive(pusher) ? Vector3::fromPosition(world->position(pusher)) : world->cameraEye();
        swingSide_ = (Vector3::fromPosition(world->position(hanging)) - from).dot(hingeAxis_) >= 0.0f ? 1 : 0;
    } else if (const int gust = wind - lastWind_; gust > 0) {
        newSwing_ = static_cast<float>(gust) / 255.0f;
        Vector3 direction = world->windDirection();
        direction.z = 0.0f;
        const float length = direction.length();
        const float c = length > 0.0f ? (direction * (1.0f / length)).dot(hingeAxis_) : 0.0f;
        swingSide_ = c >= 0.0f ? 1 : 0;
        // Wind along the hinge axis counts most: a gust of 51 gives 0.2, and at |c| = 0.5 the
        // factor is 0.75, so 0.15 is added to the present strength. From |c| = 2/3 up the gust
        // counts in full.
        newSwing_ = std::min(1.0f, std::min(1.0f, std::fabs(c) * 1.5f) * newSwing_ + swing_.strength);
        newSpin_ = std::min(1.0f, spin_.strength + 0.1f);
    }
    lastWind_ = wind;
    if (newSwing_ > 0.0f && swing_.on)
        excite(swing_, newSwing_);
    if (newSpin_ > 0.0f && spin_.on > 0)
        excite(spin_, newSpin_);
    hanging->setFlags((hanging->flags() & ~impulseFlags) | flagMoving);

    if (swing_.running) {
        const float period = static_cast<float>(swing_.period) * 100.0f;
        if (!advance(swing_))
            hanging->setFlags(hanging->flags() & ~flagMoving);
        swing_.rotation = Quaternion::fromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), swing_.angle * hangingitem::radiansPerDegree);
        if (period > 0.0f)
            creak(std::cos(hangingitem::twoPi * static_cast<float>(swing_.phase + 250) / period));
    }
    if (spin_.running) {
        advance(spin_);
        spin_.rotation = Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), spin_.angle * hangingitem::radiansPerDegree);
    }
    // A swing that has died down leaves the item at its last small angle; nothing is placed until
    // an axis is active again.
    if (!swing_.active && !spin_.active)
        return;
    // Built from rest_ each time, so rounding errors do not pile up.
    work_ = rest_;
    if (swing_.active)
        work_ = Quaternion::product(work_, swing_.rotation);
    if (spin_.active)
        work_ = Quaternion::product(work_, spin_.rotation);
    // The clocks move only after a placement that succeeded, so a blocked item tries the same
    // angle again unless a new push changes it. Side 1 runs the phase backwards: from phase 0 the
    // angle first goes negative.
    if (world->place(hanging, world->position(hanging), work_, true)) {
        lastGood_ = work_;
        swing_.phase += swingSide_ == 1 ? -t : t;
        swing_.elapsed = hangingitem::later(swing_.elapsed, t);
        spin_.phase += t;
        spin_.elapsed = hangingitem::later(spin_.elapsed, t);
        blocked_ = 0;
    } else {
        world->place(hanging, world->position(hanging), lastGood_, false);
        blocked_ = 1;
    }
}

void HangingItem::terminate()
{
    Process::terminate();
}

// lastSign_ sits between the swing's and the spin's running state. load() reads in this same
// order, so the two must change together, along with ownVersion.
int HangingItem::save(std::FILE* file)
{
    bool w = UsecodeProcess::save(file) == 1 && writeWord(file, ownVersion);
    for (const Oscillation* o : {&swing_, &spin_})
        w = w && writeInt(file, o->on) && writeInt(file, o->period) && writeInt(file, o->amplitude)
            && writeFloat(file, o->decay);
    w = w && writeInt(file, flagSnapshot_);
    for (const Quaternion* q : {&rest_, &work_, &lastGood_, &swing_.rotation, &spin_.rotation})
        w = w && hangingitem::writeQ(file, *q);
    w = w && writeFloat(file, swing_.angle) && writeFloat(file, spin_.angle);
    for (const Oscillation* o : {&swing_, &spin_}) {
        w = w && writeInt(file, o->running) && writeFloat(file, o->strength) && writeInt(file, o->phase)
            && writeInt(file, o->elapsed) && writeFloat(file, o->k) && writeInt(file, o->active);
        if (o == &swing_)
            w = w && writeInt(file, lastSign_);
    }
    w = w && writeInt(file, blocked_) && writeInt(file, impulse_) && writeFloat(file, newSwing_)
        && writeFloat(file, newSpin_) && writeInt(file, lastWind_) && writeInt(file, w1_) && writeInt(file, w2_)
        && writeInt(file, swingSide_) && writeFloat(file, hingeAxis_.x) && writeFloat(file, hingeAxis_.y)
        && writeFloat(file, hingeAxis_.z) && writeReservedWords(file, hangingitem::reservedWords);
    return w ? 1 : 0;
}

int HangingItem::load(std::FILE* file)
{
    if (UsecodeProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    if (!readWord(file, version) || version != ownVersion)
        return 0;
    // A refused record is not kept (the factory deletes the process), so the fields are read in place.
    bool r = true;
    for (Oscillation* o : {&swing_, &spin_})
        r = r && readInt(file, o->on) && readInt(file, o->period) && readInt(file, o->amplitude)
            && readFloat(file, o->decay);
    r = r && readInt(file, flagSnapshot_);
    for (Quaternion* q : {&rest_, &work_, &lastGood_, &swing_.rotation, &spin_.rotation})
        r = r && hangingitem::readQ(file, *q);
    r = r && readFloat(file, swing_.angle) && readFloat(file, spin_.angle);
    for (Oscillation* o : {&swing_, &spin_}) {
        r = r && readInt(file, o->running) && readFloat(file, o->strength) && readInt(file, o->phase)
            && readInt(file, o->elapsed) && readFloat(file, o->k) && readInt(file, o->active);
        if (o == &swing_)
            r = r && readInt(file, lastSign_);
    }
    r = r && readInt(file, blocked_) && readInt(file, impulse_) && readFloat(file, newSwing_)
        && readFloat(file, newSpin_) && readInt(file, lastWind_) && readInt(file, w1_) && readInt(file, w2_)
        && readInt(file, swingSide_) && readFloat(file, hingeAxis_.x) && readFloat(file, hingeAxis_.y)
        && readFloat(file, hingeAxis_.z) && skipReservedWords(file, hangingitem::reservedWords);
    return r ? 1 : 0;
}

void hangingItemFastArea(UsecodeArgs* args)
{
    if (args->arg == 1)
        new HangingItem(*args);
}

void useHangingItem(UsecodeArgs* args)
{
    Item* hanging = args->item.get();
    if (!Item::isLive(hanging))
        return;
    hanging->setFlags(hanging->flags() | 0x8000 | 0x10000);
    if (triggerSystem)
        triggerSystem->triggerItem(hanging, 0, 0);
}

// Only the low four bits of the value count: 16 does nothing, 17 pushes the item.
void hangingItemDamage(UsecodeArgs* args)
{
    Item* hanging = args->item.get();
    if (Item::isLive(hanging) && (args->value & 0xF))
        hanging->setFlags(hanging->flags() | HangingItem::impulseFlags);
}
