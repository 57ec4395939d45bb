/*
 * Turns a mill's hub toward the wind and spins its blades while the item is in view. Both angles
 * are read from the model's nodes and written back on each run, so the process itself holds just
 * the two rates. It has no finishing point of its own and ends when the item is no longer live or
 * shown.
 */
#include "usecode/AnimateWindmill.h"

#include "core/RegistryManager.h"
#include "core/SaveFields.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <cmath>

using namespace savefields;

namespace {

constexpr float twoPi = 6.2831855f;
constexpr float threeHalvesPi = 4.712389f;
// One sixtieth of a degree-per-second scale: pi / 3000, or 60 degrees a second at a bladeSpeed_ of
// 1.
constexpr float bladeRadiansPerMs = 0.0010471976f;

ElementInstance* node(Element& model, RegistryName name)
{
    const int id = registryManager ? registryManager->getNumber(name) : 0;
    return id != 0 ? model.findNode(id, nullptr, 0) : nullptr;
}

} // namespace

AnimateWindmill::AnimateWindmill()
{
    setName("animateWindmill");
    procType = type;
}

AnimateWindmill::AnimateWindmill(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("animateWindmill");
    procType = type;
    addItem(item.get());
    setup();
}

void AnimateWindmill::setup()
{
    maxTurn_ = 0.001f;
    bladeSpeed_ = 0.5f;
    spare_ = 0;
}

float AnimateWindmill::turnToward(float a, float w, float maxTurn)
{
    // A gap this wide is taken as crossing the zero angle. With a = 0.1 and w = 6.2, w becomes
    // about -0.083, and a limit of 0.001 gives 0.099. The result may lie outside 0 to 2 pi, which
    // as a rotation makes no difference.
    if (std::fabs(w - a) > threeHalvesPi) {
        if (w > a)
            w -= twoPi;
        else
            a -= twoPi;
    }
    if (std::fabs(w - a) > maxTurn)
        w = w > a ? a + maxTurn : a - maxTurn;
    return w;
}

void AnimateWindmill::run()
{
    Item* mill = item.get();
    const UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(mill) || !world || !world->isShown(mill)) {
        fail();
        return;
    }
    Element* model = world->element(mill);
    if (!model)
        return;
    if (ElementInstance* hub = node(*model, "Sect_1a")) {
        // The limit applies per run, whereas the blades' turn below scales with the frame's
        // length.
        const float w = turnToward(hub->getOrientation().getRotationZ(), world->windAngle(), maxTurn_);
        hub->setOrientation(Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), w));
    }
    if (ElementInstance* blades = node(*model, "Sect_2a")) {
        // A 20 ms frame at speed 0.5 turns the blades about 0.0105 radians, or 0.6 degrees.
        const float turn = static_cast<float>(world->frameStep()) * bladeSpeed_ * bladeRadiansPerMs;
        blades->setOrientation(
            Quaternion::product(blades->getOrientation(), Quaternion::fromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), turn)));
    }
}

int AnimateWindmill::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeFloat(file, maxTurn_) && writeFloat(file, bladeSpeed_);
    return written ? 1 : 0;
}

int AnimateWindmill::load(std::FILE* file)
{
    if (UsecodeProcess::load(file) != 1)
        return 0;
    float maxTurn = 0.0f;
    float bladeSpeed = 0.0f;
    if (!readFloat(file, maxTurn) || !readFloat(file, bladeSpeed))
        return 0;
    maxTurn_ = maxTurn;
    bladeSpeed_ = bladeSpeed;
    // Not part of the record, so it is reset here.
    spare_ = 0;
    return 1;
}
