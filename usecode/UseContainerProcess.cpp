/*
 * Turns a container's lid over successive runs, then records the result as the container's open
 * bit and window. Construction from usecode arguments calls setup, which either ends at once
 * through finish or leaves opening_, axis_ and angle_ for run to advance. The lid node is looked
 * up afresh on each run, so no pointer to it is kept or saved. finish is the one place that writes
 * the open bit, and it ends the process with fail(), the same call that drops a dead item.
 */
#include "usecode/UseContainerProcess.h"

#include "core/Quaternion.h"
#include "core/RegistryManager.h"
#include "core/SaveFields.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/ContainerUsecode.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

UseContainerProcess::UseContainerProcess()
{
    setName("UseContainerProcess");
    procType = type;
}

UseContainerProcess::UseContainerProcess(const UsecodeArgs& args, bool showsGump, bool animatesLid)
    : UsecodeProcess(args), showsGump_(showsGump ? 1 : 0), animatesLid_(animatesLid ? 1 : 0)
{
    setName("UseContainerProcess");
    procType = type;
    setup();
}

ElementInstance* UseContainerProcess::lidNode(const Item* container)
{
    const UsecodeWorld* world = usecodeWorld();
    const Element* model = world ? world->element(container) : nullptr;
    const int name = registryManager ? registryManager->getNumber("Hinge_L") : 0;
    return model && name != 0 ? model->findNode(name, nullptr, 0) : nullptr;
}

void UseContainerProcess::setup()
{
    Item* box = item.get();
    if (!Item::isLive(box)) {
        fail();
        return;
    }
    const bool closed = (box->flags() & container::flagOpen) == 0;
    opening_ = closed ? 1 : 0;
    box->stopSound();
    box->playSound(closed ? "Open" : "Close", nullptr, 0);

    if (animatesLid_) {
        ElementInstance* lid = lidNode(box);
        if (!lid) {
            // No lid to swing: the end state at once.
            finish(nullptr);
            return;
        }
        float first = 0.0f;
        float second = 0.0f;
        float third = 0.0f;
        lid->getOrientation().getEuler(first, second, third);
        // The lid's pose overrides the direction just taken from the open bit. The comparison is
        // exact: a first Euler angle other than 0 counts as raised and makes the lid close.
        opening_ = first == 0.0f ? 1 : 0;
        axis_ = opening_ ? Vector3(-1.0f, 0.0f, 0.0f) : Vector3(1.0f, 0.0f, 0.0f);
        angle_ = opening_ ? quarterTurn : 0.0f;
        return;
    }
    finish(nullptr);
}

void UseContainerProcess::run()
{
    Item* box = item.get();
    if (!Item::isLive(box)) {
        fail();
        return;
    }
    ElementInstance* lid = lidNode(box);
    if (!lid) {
        finish(nullptr);
        return;
    }
    const UsecodeWorld* world = usecodeWorld();
    const float step = static_cast<float>(world ? world->frameStep() : 0) * swingRate;
    // angle_ only times the swing, from a quarter turn down to 0 when opening and from 0 up when
    // closing; the sign of axis_ gives the lid its direction. With 16 ms per run the step is about
    // 0.0503, so 31 runs cover 1.558 and the 32nd passes 1.571 and finishes.
    angle_ = opening_ ? angle_ - step : angle_ + step;
    Quaternion pose = lid->getOrientation();
    pose.multiplyBy(Quaternion::fromAxisAngle(axis_, step));
    pose.normalize();
    lid->setOrientation(pose);
    if ((opening_ && angle_ < 0.0f) || (!opening_ && angle_ > quarterTurn))
        finish(lid);
}

void UseContainerProcess::finish(ElementInstance* lid)
{
    Item* box = item.get();
    // Sets the end pose outright, which removes the overshoot of the last step and the rounding
    // gathered by multiplying poses.
    if (lid)
        lid->setOrientation(opening_ ? Quaternion::fromAxisAngle(axis_, quarterTurn) : Quaternion());
    if (opening_)
        box->setFlags(box->flags() | container::flagOpen);
    else
        box->setFlags(box->flags() & ~container::flagOpen);
    if (showsGump_)
        showContainerGump(opening_ != 0);
    fail();
}

// The bound flag set on opening is the condition for closing, so a box without it is left alone.
void UseContainerProcess::showContainerGump(bool open)
{
    Item* box = item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(box) || !world)
        return;
    if (open) {
        world->openContainerGump(box);
        box->setFlags(box->flags() | Item::flagGumpsBound);
    } else if (box->flags() & Item::flagGumpsBound) {
        box->setFlags(box->flags() & ~Item::flagGumpsBound);
        world->closeContainerGump(box);
    }
}

int UseContainerProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, ownVersion) && writeByte(file, opening_)
        && writeFloat(file, angle_) && writeVector(file, axis_) && writeByte(file, showsGump_)
        && writeInt(file, animatesLid_);
    return written ? 1 : 0;
}

int UseContainerProcess::load(std::FILE* file)
{
    if (UsecodeProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint8_t opening = 0;
    float angle = 0.0f;
    Vector3 axis;
    std::uint8_t showsGump = 0;
    std::int32_t animatesLid = 0;
    // Reads into locals first, so a layer refused here leaves this class's own fields as they
    // were; the base record has been applied by then.
    if (!readWord(file, version) || version != ownVersion || !readByte(file, opening) || !readFloat(file, angle)
        || !readVector(file, axis) || !readByte(file, showsGump) || !readInt(file, animatesLid))
        return 0;
    opening_ = opening;
    angle_ = angle;
    axis_ = axis;
    showsGump_ = showsGump;
    animatesLid_ = animatesLid;
    return 1;
}
