#include "creatures/HumanoidMoveCon.h"

HumanoidMoveCon::HumanoidMoveCon() = default;

HumanoidMoveCon::~HumanoidMoveCon() = default;

void HumanoidMoveCon::run()
{
    QOMovementCon::run();
}

int HumanoidMoveCon::save(std::FILE* file)
{
    return QOMovementCon::save(file);
}

int HumanoidMoveCon::load(std::FILE* file)
{
    return QOMovementCon::load(file);
}

bool HumanoidMoveCon::setItem(MovementBody* body)
{
    return QOMovementCon::setItem(body);
}

void HumanoidMoveCon::setTravelType(std::int16_t type, bool force)
{
    QOMovementCon::setTravelType(type, force);
}

void HumanoidMoveCon::playFootstep()
{
    QOMovementCon::playFootstep();
}

void HumanoidMoveCon::applyOrientation(float dt)
{
    QOMovementCon::applyOrientation(dt);
}

void HumanoidMoveCon::onEnterWater() {}

bool HumanoidMoveCon::getModelOffset(Vector3& offset)
{
    return QOMovementCon::getModelOffset(offset);
}

void HumanoidMoveCon::selectAnimation(std::int32_t animation)
{
    QOMovementCon::selectAnimation(animation);
}

bool HumanoidMoveCon::playMovementAnimation(bool immediate)
{
    return QOMovementCon::playMovementAnimation(immediate);
}

void HumanoidMoveCon::setWeaponStance(int) {}

void HumanoidMoveCon::leaveFootprint(int, int) {}

void HumanoidMoveCon::setFireFooted(bool on)
{
    fireFooted_ = on ? 1 : 0;
}

void HumanoidMoveCon::setLeavesFootprints(bool on)
{
    leavesFootprints_ = on ? 1 : 0;
}
