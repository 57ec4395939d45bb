#pragma once
// The weather and storms. For now it has no weather to show: start, update and the notices change
// nothing but its restart mark.

#include <cstdint>

class WeatherSystem {
public:
    void start() { restartPending_ = false; }
    void update(std::uint32_t timeOfDay, std::int32_t day);
    void timeChanged(std::uint32_t timeOfDay, std::int32_t day);
    void markRestart() { restartPending_ = true; }
    void releaseResources() {}
    bool restartPending() const { return restartPending_; }

private:
    bool restartPending_ = false;
};

// The one weather system.
extern WeatherSystem weatherSystem;
