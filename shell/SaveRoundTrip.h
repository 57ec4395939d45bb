#pragma once
// A test seam: with Q7_SAVE_EVERY=<ms> in a scripted run, the game saves into the scratch slot and
// loads it back every that many milliseconds of the run's paced frame time, through the player's
// own save and load, so that every test also plays across saves taken at any moment. A trip is
// made where the frame update serves the player's save and load requests, and only at a moment
// that lets a player save (SaveMoment::seamMaySave); one that falls due otherwise waits for such a
// frame. Each trip is logged as "save: round trip <n> at <ms> ms", a failed one with "failed" and
// the step.
//
// Each trip checks itself: the frame of the moment is drawn before the save and again after the
// load (the frame's camera, weather and light steps, the interface and the world, with no time
// passing between), and the two pictures must be the same pixel for pixel; a save made right after
// the load must be the same bytes as the one loaded; and what a player perceives that a frame may
// not show (PerceivedState) must be the same. Each difference is logged as
// "save: round trip <n> differs: <what>"; what changes by design is named in RoundTripExceptions.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SaveRoundTrip {
public:
    static constexpr std::uint32_t MaxIntervalMs = 3'600'000;

    // Reads Q7_SAVE_EVERY; off when it is unset. False (reported, off) for a value that is not a
    // whole number of 1 to MaxIntervalMs milliseconds. The first trip falls due an interval after
    // now (paced milliseconds). Forgets the faults of an earlier run.
    static bool loadFromEnvironment(std::uint32_t now);
    // 0 turns the seam off.
    static void setInterval(std::uint32_t ms, std::uint32_t now);
    static std::uint32_t interval();
    // When a trip is due at now and the seam may save: saves into the scratch slot, draws the
    // moment's frame, loads the save back, saves again and compares, and logs the trip. The frame's
    // own camera, weather, light and draw steps that follow draw the moment again, which
    // frameDrawn compares. Answers whether a trip was made.
    static bool serve(std::uint32_t now);
    // The frame's world is drawn, not yet shown: the picture of a trip made in this frame is
    // compared with the one drawn before its save.
    static void frameDrawn();
    // The trips made since the interval was set.
    static int trips();
    // The log lines of the trips that failed or differed since the environment was read last.
    static const std::vector<std::string>& faults();
    // For tests of the checks themselves: called with the trip's number right after each load,
    // before the checks, so that what it changes is a difference they must find. Null: nothing.
    static void setAfterLoad(std::function<void(int trip)> change);
    static bool hasAfterLoad();
};
