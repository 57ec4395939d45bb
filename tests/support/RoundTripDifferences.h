#pragma once
// Whether a difference found by the checks of the save-and-load seam (a log line
// "save: round trip <n> differs: <what>") fails the whole-game test that ran the game.
// Q7_SAVE_DIFFERS chooses: "fail" fails the test; "log" (or unset) leaves the lines in the game's
// log and shows them on the test's output without failing it. A round trip whose save or load
// failed fails the test either way.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testsupport {

inline bool roundTripDifferencesFail()
{
    const char* choice = std::getenv("Q7_SAVE_DIFFERS");
    return choice && std::strcmp(choice, "fail") == 0;
}

// Shows a difference that does not fail the test (Q7_SAVE_DIFFERS=log) on the test's output.
inline void showRoundTripDifference(const std::string& line)
{
    std::printf("round trip difference, not failed (Q7_SAVE_DIFFERS=log): %s\n", line.c_str());
}

} // namespace testsupport
