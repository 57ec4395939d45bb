#pragma once
// A test seam: with Q7_SAVE_EVERY=<ms> in a scripted run, the game saves into the scratch slot and
// loads it back every that many milliseconds of the run's paced frame time, through the player's
// own save and load, so that every test also plays across saves taken at any moment. A trip is
// made where the frame update serves the player's save and load requests, and only at a moment
// that lets a player save (the journal's key reaches the game: no talk holds the avatar, no
// scripted camera the view; nothing locks saving, no book is open, the player character is not
// dead) and no conversation runs (a load ends them); one that falls due otherwise waits for such a
// frame. Each trip is logged as
// "save: round trip <n> at <ms> ms", a failed one with "failed" and the step.

#include <cstdint>

class SaveRoundTrip {
public:
    static constexpr std::uint32_t MaxIntervalMs = 3'600'000;

    // Reads Q7_SAVE_EVERY; off when it is unset. False (reported, off) for a value that is not a
    // whole number of 1 to MaxIntervalMs milliseconds. The first trip falls due an interval after
    // now (paced milliseconds).
    static bool loadFromEnvironment(std::uint32_t now);
    // 0 turns the seam off.
    static void setInterval(std::uint32_t ms, std::uint32_t now);
    static std::uint32_t interval();
    // When a trip is due at now and the player could save: saves into the scratch slot, loads it
    // back and logs the trip. Answers whether a trip was made.
    static bool serve(std::uint32_t now);
    // The trips made since the interval was set.
    static int trips();
};
