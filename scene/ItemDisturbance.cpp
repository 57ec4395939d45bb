/*
 * Stamps one shared record with the time and place of a disturbance, using the platform's tick
 * count until another clock is set.
 */
#include "scene/ItemDisturbance.h"

#include "platform/win/Time.h"

ItemDisturbance itemDisturbance;

namespace {

ItemDisturbance::Clock disturbanceClock = nullptr;

} // namespace

void ItemDisturbance::setClock(Clock clock) { disturbanceClock = clock; }

void ItemDisturbance::record(const Vector3& point)
{
    itemDisturbance.tick = disturbanceClock ? disturbanceClock() : static_cast<std::uint32_t>(win::getTickCount());
    itemDisturbance.position = point;
}
