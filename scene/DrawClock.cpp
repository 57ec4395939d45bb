/*
 * Answers each time request from the installed source, or from the system tick count when none is
 * set.
 */
#include "scene/DrawClock.h"

#include "platform/win/Time.h"

namespace {

DrawClock::TickSource tickSource = nullptr;

} // namespace

void DrawClock::setTickSource(TickSource source) { tickSource = source; }

bool DrawClock::hasTickSource() { return tickSource != nullptr; }

std::uint32_t DrawClock::now()
{
    return tickSource ? tickSource() : static_cast<std::uint32_t>(win::getTickCount());
}
