#pragma once
// The particle system's debug page for the monochrome monitor: once a second it prints how much
// work the particle system did per frame. Nothing in the game opens it; until opened the per-frame
// hook does nothing.

#include "core/MonoScreen.h"
#include "effects/PoofForce.h"

#include <array>
#include <cstdint>
#include <memory>

class PoofStatistics {
public:
    enum Counter { Particles, Killed, New, Teleports, Moves, Rotates, Relights, Spare1, Spare2, Spare3, Spare4, CounterCount };
    enum Maths { Trig, Log, Sqrt, Spare, MathsCount };

    // The label of a force kind, "N/A" past the last one.
    static const char* forceLabel(int kind);

    std::array<std::uint32_t, CounterCount> frame{};
    std::array<std::uint32_t, PoofForceKindCount> forces{};
    std::array<std::uint32_t, CounterCount> secondMax{};
    std::array<std::uint32_t, CounterCount> secondSum{};
    std::array<std::uint32_t, PoofForceKindCount> forceMax{};
    std::array<std::uint32_t, PoofForceKindCount> forceSum{};
    std::array<std::uint32_t, MathsCount> mathsCount{};
    std::array<std::uint32_t, MathsCount> mathsSum{};

    void open(std::uint32_t nowMs);
    void close();
    bool isOpen() const { return page_ && page_->open; }
    // The per-frame hook: with the page open, folds the frame's counters into the second's and
    // prints the page once a second of tick count has passed.
    void frameDone(std::uint32_t nowMs);
    const MonoScreen* screen() const { return page_ ? &page_->screen : nullptr; }

private:
    struct Page {
        MonoScreen screen;
        bool open = false;
        std::uint32_t nextPrintMs = 0;
        int lastLine = 0;
        float frames = 0.0f;
    };
    void print();
    void startSecond();

    std::unique_ptr<Page> page_;
};
