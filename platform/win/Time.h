#pragma once
// Millisecond clocks and sleeping, for frame times and timeouts.

#include "platform/win/WinTypes.h"

namespace win {

// Milliseconds of a steady clock (never set back), wrapping to 32 bits about every 49.7 days;
// compare two readings by unsigned difference.
DWORD getTickCount();

// The multimedia timer: the same clock as getTickCount.
DWORD timeGetTime();

// Moves getTickCount (and timeGetTime) on by offset milliseconds from now on, so that a test can
// start the clock just before its wrap; 0 gives the steady clock's own reading back.
void setTickOffset(DWORD offset);

// Replaces the steady clock under getTickCount (and timeGetTime) with source, still moved on by the
// offset; null gives the steady clock back. For a run whose every clock follows its frames, so that
// it does the same on any machine; sleeps and waits keep the steady clock.
void setTickSource(DWORD (*source)());

// Blocks the calling thread until getTickCount has moved on from its reading at the call: a sleep
// to the next millisecond boundary of the clock, with no spinning.
void sleepUntilNextTick();

// Blocks the calling thread for at least the given milliseconds; 0 yields.
void sleepMs(DWORD milliseconds);

} // namespace win
