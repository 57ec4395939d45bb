#pragma once
// The 3D drawing back end behind one abstract interface; one instance is owned by the world view.
// The base class does everything that does not touch a device: it transforms, projects, classifies
// and clips triangles and lines, and sorts primitives into material buckets and depth bins. A back
// end receives finished screen-space primitives through the emit operations and draws the buckets
// when they are flushed. Nothing here is reentrant; main thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "core/Vector3.h"
#include "render/MaterialBucket.h"
#include "render/RasterVertex.h"
#include "render/RasterView.h"

class BitmapInfoSource;
class DirectMesh;
class FogTable;
struct BitmapInfo;
struct Material;

class Rasterizer {
public:
    // Classification codes, also the plane sets of the clipping operations.
    enum Outcode {
        OutLeft = 1,
        OutRight = 2,
        OutTop = 4,
        OutBottom = 8,
        OutNear = 16,
        OutFar = 32,
        OutMiddle = 64, // only when a caller asks for it
    };
    // Draw flags of the triangle operations: 0x20 makes the far clip distance the far limit,
    // otherwise the middle clip distance is.
    static constexpr int DrawToFarClip = 0x20;

    // Material state flags of the current selection.
    enum State : std::uint32_t {
        StateColour = 0x1,
        StateBlended = 0x2,
        StateConstantAlpha = 0x4,
        StateFlag8 = 0x8,
        StateOverbright = 0x10,
        StateTextured = 0x20,
        State2D = 0x40,
        StateTranslucent = StateBlended | StateConstantAlpha | StateFlag8,
    };

    // Flags of flush.
    enum FlushFlag { FlushOpaqueList = 1, FlushTranslucentList = 2, FlushLineList = 4, Flush2DList = 8 };

    static constexpr int OpaqueBucketCount = 1024;
    static constexpr int TranslucentBucketCount = 256;
    static constexpr int Bucket2DCount = 100;
    static constexpr int TranslucentRecordCount = 10000;
    static constexpr int DepthBinCount = 32;
    static constexpr int MaxClipVertices = 12;

    Rasterizer();
    virtual ~Rasterizer();
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    // The virtual operations, in slot order.

    // False: the device could not be started.
    virtual bool init(int width, int height, int depth) = 0;
    virtual void setFadeDistance(float distance);
    virtual void setFadeLength(float length);
    virtual void setFarClipDistance(float distance);
    virtual void setMiddleClipDistance(float distance);
    virtual void setNearClipDistance(float distance);
    virtual void setDisplayMode(int width, int height, int depth);
    virtual bool supportsGamma();
    virtual void setGamma(float red, float green, float blue);
    virtual void getGamma(float& red, float& green, float& blue);
    // Selects the 3D bucket of the material; a bitmap without BitmapInfo makes the material's
    // bitmap id and frame 0.
    virtual void setMaterial(Material& material);
    // Selects a new 2D bucket of its own (no sharing), in submission order.
    virtual void setMaterial2D(const Material& material);
    // Mode 0 normal, 1 flat untextured, 2 triangle edges in the fill colour (given or kept). Answers
    // the previous mode.
    virtual int setFillMode(int mode, const std::uint32_t* colour = nullptr);
    virtual void setMaterialOverride(bool on);
    // Clears the back buffer to the fog colour (opaque grey without a fog table) and the depth
    // buffer (0xFFFF farthest).
    virtual void clear(int alpha, int depth) = 0;
    virtual void beginScene();
    virtual void endScene();
    // A node's whole mesh at once, unclipped; true when it was handled (drawn or culled), false
    // when the caller must draw it polygon by polygon.
    virtual bool drawMeshDirect(DirectMesh& mesh);
    // The triangle operations answer a classification code: 0 when the triangle was drawn or
    // rejected, else the edges and limits it crosses, for the caller to clip.
    virtual int drawTriangleWorld(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int drawFlags);
    virtual int drawTriangleCamera(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int drawFlags);
    virtual int queueTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int drawFlags);
    virtual void drawTriangleWorldClipped(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                                          int planes);
    // Camera-space clipper against the named planes; false when nothing was drawn.
    virtual bool clipTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int planes);
    // Screen-space clipper against the four screen edges; false when nothing was drawn.
    virtual bool clipPolygon(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int planes);
    // Line points are world x, y, z, or (x, depth, y) in camera and screen space; colour is ARGB.
    virtual int drawLineWorld(const Vector3& a, const Vector3& b, std::uint32_t colour);
    virtual int drawLineCamera(const Vector3& a, const Vector3& b, std::uint32_t colour);
    virtual int queueLine(const Vector3& a, const Vector3& b, std::uint32_t colour);
    virtual void drawLineWorldClipped(const Vector3& a, const Vector3& b, std::uint32_t colour, int planes);
    virtual void clipLine3D(const Vector3& a, const Vector3& b, std::uint32_t colour, int planes);
    virtual void clipLine2D(const Vector3& a, const Vector3& b, std::uint32_t colour, int planes);
    // The emit operations receive screen-space primitives. alpha -1: each vertex's own alpha.
    virtual void emitLine(const Vector3& a, const Vector3& b, std::uint32_t colour) = 0;
    virtual void emitTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, float alpha) = 0;
    // project 1: the vertices are in camera space and the back end projects them.
    virtual void emitPolygon(int count, const RasterVertex* vertices, float alpha, int project) = 0;
    // A fan of the back end's own vertices.
    virtual void drawTriangleFan(int count, const void* vertices);
    // Flushes the lists named by the flags in the fixed order opaque, lines, translucent, 2D, then
    // always the overbright list. Answers 0.
    virtual int flush(int flags);
    virtual void flushOpaque();
    virtual void flushOverbright() = 0;
    virtual void flushTranslucent();
    virtual void flush2D();
    virtual void flushLines();
    virtual void insertDepthSorted(TranslucentRecord** binRoot, TranslucentRecord* record);
    virtual void showFrame() = 0;
    virtual void enableDepthBuffer(int mode) = 0;
    virtual void disableDepthBuffer() = 0;
    // Back ends keep the value in depthWrite_, which the translucent flush reads.
    virtual void setDepthWrite(bool on) = 0;
    virtual void setDepthCompare(int compare) = 0;
    virtual void setTextureDetail(int detail) = 0;
    // Sets texture and states of the current bucket; 1: the state of the overbright pass.
    virtual void applyBucketState(int overbright);
    // A copy of one frame of a bitmap; empty when there is none.
    virtual std::vector<std::uint8_t> readBitmapFrame(int bitmapId, int frame);
    // Writes the visible picture under the name; false when nothing was written.
    virtual bool saveScreenshot(const char* fileName);
    // The picture as a bitmap; empty when there is none.
    virtual std::vector<std::uint8_t> captureScreen(bool backBuffer);
    // Leaves full-screen mode: the window lost the focus, or a message box is about to show.
    virtual void Sleep();
    virtual void Wake();

    // Hooks of the translucent flush.
    // The screen position of vertex index of a translucent record's vertices (in the back end's
    // own form); false (the base) when the back end does not tell, and records are then drawn
    // strictly back to front. With positions, records of one bucket are drawn together wherever no
    // record between them may share a pixel with them: depth writes are off during the flush, so
    // only the order of records on a common pixel shows in the picture.
    virtual bool screenPosition(const void* vertices, int index, float& x, float& y) const;
    // Draws records of the current bucket, in order, its state applied; the base draws each with
    // drawTriangleFan.
    virtual void drawTranslucentRun(TranslucentRecord* const* records, int count);

    // Called once by the view right after init; keeps the view and copies its frustum planes.
    void setView(const RasterView* view);
    const RasterView* view() const { return view_; }
    // The current bitmap manager, through which new buckets learn their bitmap's format.
    void setBitmapSource(const BitmapInfoSource* source) { bitmapSource_ = source; }

    FogTable* fogTable() const { return fogTable_; }
    bool fadeEnabled() const { return fadeEnabled_; }
    float fadeDistance() const { return fadeDistance_; }
    float fadeStart() const { return fadeStart_; }
    float fadeLength() const { return fadeLength_; }
    std::uint32_t fillColour() const { return fillColour_; }
    int fillMode() const { return fillMode_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    int screenDepth() const { return screenDepth_; }
    float farClipDistance() const { return farClip_; }
    float middleClipDistance() const { return middleClip_; }
    float nearClipDistance() const { return nearClip_; }
    bool materialOverride() const { return materialOverride_; }
    bool depthWrite() const { return depthWrite_; }

    // Bucket state, read by the back ends while they emit and flush.
    MaterialBucket* currentBucket() const { return currentBucket_; }
    std::uint32_t materialState() const { return state_; }
    bool isTranslucentState() const { return (state_ & StateTranslucent) != 0 && (state_ & State2D) == 0; }
    int opaqueBucketsInUse() const { return opaqueCount_; }
    int translucentBucketsInUse() const { return translucentCount_; }
    int buckets2DInUse() const { return count2D_; }
    int translucentRecordsInUse() const { return recordCount_; }
    float binScale() const { return binScale_; }
    const MaterialBucket& opaqueBucket(int index) const { return opaque_[index]; }
    const MaterialBucket& translucentBucket(int index) const { return translucent_[index]; }
    const MaterialBucket& bucket2D(int index) const { return buckets2D_[index]; }

protected:
    // How a back end turns a depth key into a bin: the DirectX ones round, the Glide one truncates.
    enum class BinRounding { Nearest, Truncate };

    // Files a translucent primitive under the current bucket into the depth bin of its nearest
    // depth; null (the primitive is dropped) when every record of the frame is in use or no bucket
    // is selected.
    TranslucentRecord* fileTranslucent(int vertexCount, const void* vertices, float nearestDepth, BinRounding rounding);
    // Settles the overbright state bit and the alpha of a primitive about to be emitted, as an
    // unclipped triangle does; answers the alpha (-1: per vertex). Needs a current bucket.
    float settlePrimitive(const RasterVertex& first);
    void markBucketStateApplied() { bucketStateApplied_ = true; }
    bool bucketStateApplied() const { return bucketStateApplied_; }
    void makeCurrent(MaterialBucket* bucket) { currentBucket_ = bucket; }
    // The bucket tables, for back ends that draw and empty them their own way.
    MaterialBucket* opaqueTable() { return opaque_.data(); }
    MaterialBucket* table2D() { return buckets2D_.data(); }
    void clearOpaqueBuckets();
    void clear2DBuckets();
    // Screen-space classification of count vertices against the given edges (the screen, or a
    // device's guard band) and far limit: the code, or -1 when every vertex is outside one edge or
    // limit.
    int classify(const RasterVertex* const* vertices, int count, float left, float top, float right, float bottom,
                 float farLimit) const;
    // The far limit of the triangle operations for their draw flags.
    float farLimit(int drawFlags) const { return (drawFlags & DrawToFarClip) ? farClip_ : middleClip_; }

    FogTable* fogTable_ = nullptr;
    bool depthWrite_ = true;
    // The back ends' two vertex-store counters, reset by every flush.
    int vertexStoreCount_ = 0;
    int secondStoreCount_ = 0;

private:
    int classifyLine(const Vector3& a, const Vector3& b) const;
    void toCamera(const RasterVertex& world, RasterVertex& camera) const;
    void project(RasterVertex& vertex) const;
    Vector3 projectPoint(const Vector3& camera) const;
    // A polygon being clipped: two vertex arrays used in turn.
    struct ClipPolygon {
        RasterVertex vertex[2][MaxClipVertices];
        int count = 0;
        int side = 0;
    };
    float clipDistance(int plane, const RasterVertex& v) const;
    float clipDistance(int plane, const Vector3& p) const;
    float screenDistance(int plane, const RasterVertex& v) const;
    // Clips the polygon against one plane; false when no vertex is inside.
    bool clipAgainst(int plane, bool perVertexAlpha, ClipPolygon& polygon, bool screenSpace) const;
    void lerpInto(RasterVertex& out, const RasterVertex& from, const RasterVertex& to, float t,
                  bool perVertexAlpha) const;
    // The primitive alpha of the clippers: a blended triangle with three equal alphas takes that one.
    float settleClipped(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    // Clips a classified triangle against the planes it is out of (camera or screen space) and
    // emits what is left.
    bool clipAndEmit(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int planes,
                     bool screenSpace);

    // Fills drawOrder_ with the binned records back to front; answers their count.
    int sortTranslucent();
    // Reorders drawOrder_ so that each record joins the last group of its bucket when no record
    // drawn after that group's start touches a screen tile it touches; false (order untouched)
    // without positions or a screen.
    bool groupTranslucent(int count);
    // The tiles a record may cover, inclusive; false when the back end gives no positions.
    bool recordTiles(const TranslucentRecord& record, int columns, int rows, int& left, int& top, int& right,
                     int& bottom) const;

    MaterialBucket* newOpaqueBucket();
    MaterialBucket* untexturedBucket();
    // Fills a new 3D bucket from the material and its bitmap's info.
    void fillNewBucket(MaterialBucket& bucket, const Material& material, const BitmapInfo* info);
    void applyBlend(MaterialBucket& bucket, const Material& material);
    const BitmapInfo* findInfo(int bitmapId) const;
    enum class Selection { Selected, TableFull, Overflow };
    Selection selectOpaque(const Material& material, const BitmapInfo* info);
    Selection selectTranslucent(const Material& material, const BitmapInfo* info);
    void drawBuckets(MaterialBucket* table, int count);

    const RasterView* view_ = nullptr;
    const BitmapInfoSource* bitmapSource_ = nullptr;
    Plane planes_[RasterView::PlaneCount];
    bool fadeEnabled_ = false;
    float fadeDistance_ = 0.0f;
    float fadeStart_ = 0.0f;
    float fadeLength_ = 128.0f;
    std::uint32_t fillColour_ = 0x00FFFF00;
    int fillMode_ = 0;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int screenDepth_ = 0;
    float farClip_ = 0.0f;
    float middleClip_ = 0.0f;
    float nearClip_ = 0.0f;
    bool materialOverride_ = false;

    // Buckets, depth bins and their state.
    std::array<MaterialBucket, OpaqueBucketCount> opaque_{};
    std::array<MaterialBucket, TranslucentBucketCount> translucent_{};
    std::array<MaterialBucket, Bucket2DCount> buckets2D_{};
    std::array<TranslucentRecord, TranslucentRecordCount> records_{};
    std::array<TranslucentRecord*, DepthBinCount> bins_{};
    std::array<TranslucentRecord*, TranslucentRecordCount> stack_{};
    // The translucent flush's draw order and its grouping: per record its group, per group its
    // first position; per tile the last group that touched it (tiles of TileSize pixels).
    static constexpr int TileSize = 16;
    std::array<TranslucentRecord*, TranslucentRecordCount> drawOrder_{};
    std::array<int, TranslucentRecordCount> groupOf_{};
    std::array<int, TranslucentRecordCount + 1> groupStart_{};
    std::array<int, TranslucentBucketCount> lastGroup_{};
    std::vector<int> tileGroup_;
    int opaqueCount_ = 0;
    int translucentCount_ = 0;
    int count2D_ = 0;
    int recordCount_ = 0;
    MaterialBucket* currentBucket_ = nullptr;
    std::uint32_t state_ = 0;
    float binScale_ = 0.0f;
    bool bucketStateApplied_ = false;

};
