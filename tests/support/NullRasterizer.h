#pragma once
// A rasterizer that draws nothing: every device step succeeds and does nothing, for test doubles
// that record only the calls they override.

#include "render/Rasterizer.h"

class NullRasterizer : public Rasterizer {
public:
    bool init(int, int, int) override { return true; }
    void clear(int, int) override {}
    void flushOverbright() override {}
    void showFrame() override {}
    void enableDepthBuffer(int) override {}
    void disableDepthBuffer() override {}
    void setDepthWrite(bool) override {}
    void setDepthCompare(int) override {}
    void setTextureDetail(int) override {}
    void emitLine(const Vector3&, const Vector3&, std::uint32_t) override {}
    void emitTriangle(const RasterVertex&, const RasterVertex&, const RasterVertex&, float) override {}
    void emitPolygon(int, const RasterVertex*, float, int) override {}
};
