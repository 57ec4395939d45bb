/*
 * Applies one trigger command to one item where it stands, by unpacking the bit fields of the
 * operand and handing the values to the world, the item's scene element or an effect service.
 * runItemChangeAction picks the helper by opcode. The tests on scale and colour only raise the
 * condition of the current run, which that run clears before each command and reads afterwards to
 * decide on a jump, so a run must be in progress. A rotation at once also triggers the item again,
 * inside a context of its own.
 */
#include "usecode/TriggerItemActions.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "effects/Poof.h"
#include "effects/WeatherSystem.h"
#include "effects/WorldEffects.h"
#include "scene/Element.h"
#include "usecode/TriggerRun.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace triggeritemactions {

constexpr int markerRadius = 1280;
constexpr int colourProperty = 78;
constexpr float degree = std::numbers::pi_v<float> / 180.0f;

// Searches around the target's own position on the current map; callers treat null as no marker
// within reach.
Item* markerNear(UsecodeWorld& world, int tag, const Item* target)
{
    return world.findItemOfTypeWithTag(world.currentMap(), tag, TriggerRun::destinationMarkerType,
                                       world.position(target), markerRadius);
}

// A script started here sets the shared registers anew (TriggerRun::start overwrites the tag, the
// trigger item and the list), so the call has to sit between the push and the pop.
void runNested(TriggerSystem& system, Item* target, int which)
{
    system.pushContext();
    system.triggerItem(target, which, 0);
    system.popContext();
}

// The velocity is the whole vector from the item to the marker tagged with the low byte, so a
// marker 300 units away gives a speed of 300. A low byte of zero stops the item; without a marker
// its motion is left alone.
void push(UsecodeWorld& world, int op, Item* target)
{
    if ((op & 0xFF) == 0) {
        world.setVelocity(target, Vector3::zero, Vector3::zero);
        return;
    }
    const Item* marker = markerNear(world, op & 0xFF, target);
    if (!marker)
        return;
    Vector3 velocity = Vector3::fromPosition(world.position(marker)) - Vector3::fromPosition(world.position(target));
    if (op & 0x400)
        velocity.z = 0.0f;
    // Mode 1 gives each spin component 0 to 0.999 and mode 2 gives 0 to 9.99; modes 0 and 3 leave
    // the spin as constructed.
    const int spinMode = (op >> 8) & 3;
    Vector3 spin;
    if (spinMode == 1 || spinMode == 2) {
        const float unit = spinMode == 1 ? 0.001f : 0.01f;
        spin = Vector3(static_cast<float>(randomBelow(1000)) * unit, static_cast<float>(randomBelow(1000)) * unit,
                       static_cast<float>(randomBelow(1000)) * unit);
    }
    world.setVelocity(target, velocity, spin);
}

// Axis 0 is the item's own vertical, 1 world x, 2 world y.
void rotateAtOnce(TriggerSystem& system, UsecodeWorld& world, int axis, int op, Item* target)
{
    // Bits 0 to 8 are the angle and bit 9 its sign: 0x25A gives -90 degrees.
    const float degrees = static_cast<float>(op & 0x1FF) * ((op & 0x200) ? -1.0f : 1.0f);
    const Quaternion turn = Quaternion::fromAxisLetter("ZXY"[axis], degrees * degree);
    const Quaternion current = world.orientation(target);
    Quaternion wanted = turn;
    // Bit 10 makes the turn the complete new orientation. Otherwise the order of the factors
    // decides the frame: turning about the item's own vertical puts the turn second, about a world
    // axis first.
    if (!(op & 0x400))
        wanted = axis == 0 ? Quaternion::product(current, turn) : Quaternion::product(turn, current);
    const WorldPoint at = world.position(target);
    // Script 2 of the item runs when the placement succeeds, script 3 when it is refused.
    runNested(system, target, world.place(target, at, wanted, true) ? 2 : 3);
}

// The axes an operand selects (bits 12, 13 and 14 keep x, y and z).
bool selects(int op, int axis)
{
    // A set bit excludes its axis, so 0x3000 leaves only z to change.
    return !(op & (0x1000 << axis));
}

void setScale(UsecodeWorld& world, int op, Item* target)
{
    // The scale is in hundredths (150 means 1.5), and zero is ignored so that no axis collapses.
    if ((op & 0xFFF) == 0)
        return;
    const float v = static_cast<float>(op & 0xFFF) * 0.01f;
    Vector3 scale = world.scale(target);
    float* parts[3] = {&scale.x, &scale.y, &scale.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (selects(op, axis))
            *parts[axis] = v;
    }
    world.setScale(target, scale, true);
    // A character's collision cylinder grows or shrinks with it (by its x factor, as at binding).
    world.scaleMovement(target, scale.x);
}

// Adds to the present factors instead of replacing them; 0x8019 takes 0.25 off each axis.
void changeScale(UsecodeWorld& world, int op, Item* target)
{
    const float v = static_cast<float>(op & 0xFFF) * 0.01f * ((op & 0x8000) ? -1.0f : 1.0f);
    Vector3 scale = world.scale(target);
    float* parts[3] = {&scale.x, &scale.y, &scale.z};
    for (int axis = 0; axis < 3; ++axis) {
        // The floor keeps repeated shrinking from reaching zero or a negative factor.
        if (selects(op, axis))
            *parts[axis] = std::max(0.01f, *parts[axis] + v);
    }
    world.setScale(target, scale, true);
}

float scaleFactor(const Vector3& scale, int axis)
{
    return axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
}

// Property 78 packs three five-bit levels (bits 0-4, 5-9, 10-14) of a model's colour factors.
void colourOf(int packed, float out[3])
{
    // Level 31 gives exactly 1, so 0x3E0 unpacks to 0, 1, 0.
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>((packed >> (5 * i)) & 31) / 31.0f;
}

// Without bit 15, or without an element, the colour is stored at once. With it, each call moves
// the shown colour one step, so a script must repeat the command, and the property changes only on
// arrival.
void colour(UsecodeWorld& world, int op, Item* target)
{
    const int packed = op & 0x7FFF;
    float wanted[3];
    colourOf(packed, wanted);
    Element* element = world.element(target);
    if (!(op & 0x8000) || !element) {
        world.setProperty(target, colourProperty, packed);
        if (element) {
            std::copy(wanted, wanted + 3, element->colour);
            element->invalidateLighting(0);
        }
        return;
    }
    float* current = element->colour;
    bool far = false;
    for (int i = 0; i < 3; ++i)
        far = far || std::fabs(wanted[i] - current[i]) > 0.05f;
    // One distant factor keeps all three fading; from 0 towards 1 the steps give 0.1, 0.19, 0.271.
    // Once all are within 0.05 they take the exact values.
    for (int i = 0; i < 3; ++i)
        current[i] = far ? current[i] + (wanted[i] - current[i]) * 0.1f : wanted[i];
    if (!far)
        world.setProperty(target, colourProperty, packed);
    element->invalidateLighting(0);
}

constexpr float effectTable[8] = {1, 8, 20, 40, 90, 170, 300, 500};

void playEffect(TriggerSystem& system, UsecodeWorld& world, int op, Item* target)
{
    const int index = op & 0x3F;
    float parameters[12];
    // For example 0x2C80 gives 2, 40, 8 and 0; the other eight parameters stay at -1.
    parameters[0] = static_cast<float>(((op >> 7) & 7) + 1);
    parameters[1] = effectTable[(op >> 10) & 7];
    parameters[2] = effectTable[(op >> 13) & 7];
    parameters[3] = (op & 0x40) ? 1.0f : 0.0f;
    std::fill(parameters + 4, parameters + 12, -1.0f);
    if (index > 15) {
        if (system.firstReport(TriggerSystem::EffectTableReport))
            logMessage("Trigger action 15: effect %d has no entry in the effect table: played at the target", index + 1);
    }
    // These three run from the target to the marker tagged one above it, and fall back to the
    // target alone when there is none.
    const bool towardMarker = index == 2 || index == 10 || index == 12;
    if (towardMarker) {
        if (Item* marker = markerNear(world, target->tag() + 1, target)) {
            createWorldEffectItemToItem(index + 1, 0, target, marker, parameters);
            return;
        }
    }
    createWorldEffectAtItem(index + 1, 0, target, parameters);
}

bool testRunning(TriggerSystem& system)
{
    return system.currentRun()->condition;
}

// Never lowers the condition, so with several targets one that passes is enough.
void test(TriggerSystem& system, bool result)
{
    if (result)
        system.currentRun()->condition = true;
}

bool compareBelow(bool below, float value, float against)
{
    return below ? value < against : value > against;
}

} // namespace triggeritemactions

// True means only that the opcode belongs here, even if the action found nothing to do.
bool runItemChangeAction(TriggerSystem& system, UsecodeWorld& world, int opcode, int op, Item* target)
{
    switch (opcode) {
    case 5:
        world.setAppearance(target, op);
        return true;
    case 15:
        triggeritemactions::playEffect(system, world, op, target);
        return true;
    case 16:
        Poof::stopEffectsOnItem(ItemHandle(target));
        return true;
    case 30:
        triggeritemactions::push(world, op, target);
        return true;
    case 32:
    case 38:
        world.playItemSound(target, op & 0xFF, opcode == 38);
        return true;
    case 34:
    case 36:
    case 37:
        triggeritemactions::rotateAtOnce(system, world, opcode == 34 ? 0 : opcode == 36 ? 1 : 2, op, target);
        return true;
    case 50:
        world.stopItemSound(target);
        return true;
    case 60:
        weatherSystem.setStormTarget(Vector3::fromPosition(world.position(target)), static_cast<float>(op & 0x7FF),
                                     static_cast<float>((op >> 12) & 0xF) / 15.0f,
                                     (op & 0x800) ? WeatherSystem::HalfFog : 0);
        return true;
    case 66:
        triggeritemactions::setScale(world, op, target);
        return true;
    case 68:
        triggeritemactions::changeScale(world, op, target);
        return true;
    case 70:
    case 71:
    case 72:
        // Targets after the first that passes are not measured. 0x1064 asks for a factor below 1.
        if (!triggeritemactions::testRunning(system))
            triggeritemactions::test(system, triggeritemactions::compareBelow(op & 0x1000, triggeritemactions::scaleFactor(world.scale(target), opcode - 70),
                                      static_cast<float>(op & 0xFFF) * 0.01f));
        return true;
    case 78:
        triggeritemactions::colour(world, op, target);
        return true;
    case 79:
        // Holds while the stored colour differs from the wanted one, so a script can use it to
        // repeat a fade by opcode 78 until it has arrived.
        triggeritemactions::test(system, world.getProperty(target, triggeritemactions::colourProperty) != (op & 0x7FFF));
        return true;
    default:
        return false;
    }
}
