#pragma once
// Deadlines on the system tick count (milliseconds, wrapping every 2^32 ms), compared by their
// signed difference from now so that a comparison holds past 2^31 ms of uptime and across the
// wrap, for deadlines within 2^31 ms of now. A deadline of 0 is "at once".

#include <cstdint>

// now is at or past the deadline.
inline bool tickReached(std::uint32_t now, std::uint32_t deadline)
{
    return deadline == 0 || static_cast<std::int32_t>(now - deadline) >= 0;
}

// now is past the deadline.
inline bool tickPassed(std::uint32_t now, std::uint32_t deadline)
{
    return deadline == 0 || static_cast<std::int32_t>(now - deadline) > 0;
}

// Milliseconds left before the deadline; 0 once it is reached.
inline std::uint32_t ticksLeft(std::uint32_t now, std::uint32_t deadline)
{
    return tickReached(now, deadline) ? 0 : deadline - now;
}
