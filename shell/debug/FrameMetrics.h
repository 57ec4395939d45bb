#pragma once
// Per-second frame statistics: shown on the monochrome page and the metrics gump, and checked
// against the speed-warning limits. The polygon and texture counts come from the rasterizers'
// frame counters.

#include <cstdint>
#include <functional>

#include "core/MonoScreen.h"

// Set each second by FrameMetrics::step; read by the per-frame update.
extern std::uint8_t polygonWarning;
extern std::uint8_t meshCountWarning;
extern std::uint8_t meshMemoryWarning;

struct FrameMetricsReport {
    std::uint32_t frames = 0;
    std::int32_t farClip = 0;
    std::int32_t middleClip = 0;
    std::uint32_t polygonsPerFrame = 0;
    std::uint32_t textureKbPerFrame = 0;
};

class FrameMetrics {
public:
    FrameMetrics();

    void step();
    // The same at a given tick count (milliseconds).
    void stepAt(std::uint32_t now);
    void reset(std::uint32_t now);
    void showPage();
    void hidePage();
    // Pages of the monitor: 0 none, 1 the metrics page.
    void setPage(int page) { monoPage = page; }

    std::uint32_t frames = 0;
    std::uint32_t polygonsDrawn = 0;
    std::uint32_t textureBytes = 0;
    std::uint32_t meshCount = 0;      // the mesh cache's loaded meshes and their bytes
    std::uint32_t meshMemory = 0;
    std::int32_t farClip = 0;
    std::int32_t middleClip = 0;
    std::uint32_t lastSecond = 0;
    std::uint32_t reportedFrames = 0;
    std::int32_t enabled = 1;
    int monoPage = 0;

    std::uint32_t warnPolyLimit = 2500;
    std::uint32_t warnMeshNumLimit = 250;
    std::uint32_t warnMeshRamLimit = 3145728;

    // Reads the world view's clip distances, when there is a view.
    std::function<void(std::int32_t& farClip, std::int32_t& middleClip)> readClips;
    // The game view's metrics gump, when it has one.
    std::function<void(const FrameMetricsReport&)> metricsGump;

    MonoScreen screen;

private:
    bool firstFrameOfSecond = true;
};

extern FrameMetrics frameMetrics;
