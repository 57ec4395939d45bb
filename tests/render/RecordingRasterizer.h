#pragma once
// A back end that draws nothing and records what the pipeline hands it: emitted primitives with
// their alpha and bucket, and every draw of a flush with the list it came from. Opaque and 2D
// primitives go to their bucket's batch list, translucent ones to the depth bins, overbright copies
// to a list of their own, as a real back end files them.

#include <deque>
#include <string>
#include <vector>

#include "render/BitmapInfo.h"
#include "render/Rasterizer.h"

namespace testsupport {

struct EmittedPrimitive {
    int id = 0;
    std::vector<RasterVertex> vertices;
    float alpha = 0.0f;
    int project = 0;
    const MaterialBucket* bucket = nullptr;
    std::uint32_t state = 0;
};

struct EmittedLine {
    int id = 0;
    Vector3 a;
    Vector3 b;
    std::uint32_t colour = 0;
};

struct DrawCall {
    std::string list; // "opaque", "lines", "translucent", "2d", "overbright"
    int id = 0;       // the primitive or line drawn
    int bitmapId = 0;
    bool depthWrite = true;
};

class RecordingRasterizer : public Rasterizer {
public:
    RecordingRasterizer(int width = 640, int height = 480);

    bool init(int width, int height, int depth) override;
    void clear(int, int) override {}
    void emitLine(const Vector3& a, const Vector3& b, std::uint32_t colour) override;
    void emitTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, float alpha) override;
    void emitPolygon(int count, const RasterVertex* vertices, float alpha, int project) override;
    void drawTriangleFan(int count, const void* vertices) override;
    void flushOpaque() override;
    void flushOverbright() override;
    void flushTranslucent() override;
    void flush2D() override;
    void flushLines() override;
    void showFrame() override {}
    void enableDepthBuffer(int) override {}
    void disableDepthBuffer() override {}
    void setDepthWrite(bool on) override { depthWrite_ = on; }
    void setDepthCompare(int) override {}
    void setTextureDetail(int) override {}
    void applyBucketState(int overbright) override;
    bool saveScreenshot(const char* fileName) override;

    // The picture saveScreenshot writes: a pattern of the pixel position.
    static std::uint32_t shotPixel(int x, int y);

    std::vector<EmittedPrimitive> emitted;
    std::vector<EmittedLine> lines;
    std::vector<DrawCall> draws;
    // Bucket bitmap ids and flags as applied.
    std::vector<std::pair<int, int>> appliedStates;

private:
    void file(EmittedPrimitive primitive);

    struct StoredBatch : RasterBatch {
        int id = 0;
    };
    std::deque<EmittedPrimitive> store_;
    std::deque<StoredBatch> batches_;
    std::vector<const EmittedPrimitive*> overbright_;
    std::vector<int> pendingLines_;
    std::string list_;
    int nextId_ = 1;
};

// Bitmap records by id for the rasterizer to read.
class FakeBitmapSource : public BitmapInfoSource {
public:
    const BitmapInfo* getInfo(int id) const override;
    void set(int id, BitmapInfo info);

private:
    std::vector<std::pair<int, BitmapInfo>> infos_;
};

} // namespace testsupport
