/*
 * Gives the layer one 32-bit millisecond count and two kinds of sleep. Both clock functions go
 * through getTickCount, which adds a shared offset to either an installed source or the steady
 * clock.
 */
#include "platform/win/Time.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace win {

namespace {

std::atomic<DWORD> tickOffset{0};
// Stored with release and loaded with acquire, so data prepared before a source is installed is
// visible to the thread that calls it; the offset stands alone and needs no ordering.
std::atomic<DWORD (*)()> tickSource{nullptr};

} // namespace

DWORD getTickCount()
{
    if (DWORD (*source)() = tickSource.load(std::memory_order_acquire))
        return source() + tickOffset.load(std::memory_order_relaxed);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // The cast keeps the low 32 bits, so 4294967300 ms reads as 4.
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms.count())) + tickOffset.load(std::memory_order_relaxed);
}

void setTickOffset(DWORD offset)
{
    tickOffset.store(offset, std::memory_order_relaxed);
}

void setTickSource(DWORD (*source)())
{
    tickSource.store(source, std::memory_order_release);
}

DWORD timeGetTime() { return getTickCount(); }

void sleepUntilNextTick()
{
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const auto next = time_point_cast<milliseconds>(now) + milliseconds(1);
    // time_point_cast truncates toward the epoch; the clock's epoch lies in the past, so next is
    // the first boundary after now.
    std::this_thread::sleep_until(next);
}

void sleepMs(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace win
