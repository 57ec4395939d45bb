/*
 * Flies a body without collisions, using one clip for idling and another for level and steep
 * flight.
 */
#include "creatures/flying/GhostMoveCon.h"

GhostMoveCon::GhostMoveCon()
{
    procType = ProcType;
    setName("GhostMoveCon");
    setTravelType(FLY, true);
    abilities_ |= NoCollis;
}

bool GhostMoveCon::setItem(MovementBody* body)
{
    if (!CreatureMoveCon::setItem(body))
        return false;
    prepareBody(20.0f, 128.0f);
    return true;
}

void GhostMoveCon::setDefaultTravelAnimations()
{
    setTable(FLY, {{IDLE, 989}, {FORWARD, 992}, {STEEP, 992}});
}

void GhostMoveCon::selectAnimation(std::int32_t animation)
{
    // The base call comes first, so the stride set below is the one that stays.
    CreatureMoveCon::selectAnimation(animation);
    if (animation == -1 || animation == 992)
        setStride(192.0f, 1.0f, false, 1.0f);
}
