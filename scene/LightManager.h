#pragma once
// The light manager: every light of the world in two lists (unbounded lights newest first; point
// lights sorted by their distance to the camera target, of which only the nearest maxCount light
// meshes), flicker and pulse, riding lights, which meshes to relight and when within a per-frame
// work budget, the light colour at a point and the terrain colour scale. The relighting itself
// (lightMesh) is in MeshLighting.cpp.

#include <cstdint>
#include <cstdio>
#include <list>
#include <vector>

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "scene/LightSource.h"

class Element;
class ElementInstance;
class Mesh;
class WorldView;

struct LightListEntry {
    LightSource* light = nullptr;
    float distance = 0.0f;
    bool owned = false; // made by load: deleted with the entry
};

// What the manager asks of the world's items; each hook may be null (no item is live).
struct LightItemHooks {
    bool (*isLive)(std::uint32_t handle) = nullptr;     // the item exists and is in the fast area
    Vector3 (*position)(std::uint32_t handle) = nullptr;
    Quaternion (*orientation)(std::uint32_t handle) = nullptr;
    int (*elementItemType)(const Element& element) = nullptr; // -1 without item; 0 the avatar
    // The current map's water level (height plus wave) at a world point; false without water data.
    bool (*waterLevelAt)(const Vector3& point, float& level) = nullptr;
    // Hands a new terrain colour scale to the fast area's terrain cells.
    void (*terrainColourScale)(const float scale[3]) = nullptr;
};

struct LightingSettings {
    int flicker = 0;
    int flickerRange = 500;
    int maxCount = 100;
    int skipFrames = 0;
    int avatarSkipFrames = 0;
    float moveDelta = 2.0f;
    int lightQuality = 3;
    int waterShading = 1;
};

class LightManager {
public:
    static constexpr int ScratchSize = 5000;
    static constexpr int QualityRows = 57;

    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;
    // Whether the manager exists (constructed and not yet destroyed). A private manager may stand in
    // for the global one a while; whoever handed lights to a manager asks it, and only while it lives.
    static bool isLive(const LightManager* manager);

    void setView(WorldView* view) { view_ = view; }
    void setItemHooks(const LightItemHooks& hooks) { hooks_ = hooks; }
    const LightItemHooks& itemHooks() const { return hooks_; }
    void resetOptions();
    void applySettings(const LightingSettings& settings);

    void addLight(LightSource* light, std::uint32_t item, bool resetLit);
    // As addLight, and the manager owns the light from then on: it is deleted when removed (or
    // at once when refused).
    void adoptLight(LightSource* light, std::uint32_t item, bool resetLit);
    void addFreeLight(LightSource* light, bool resetLit);
    void removeItemLight(std::uint32_t item, bool resetLit);
    void removeLightByColour(std::uint32_t item, int r, int g, int b, bool resetLit);
    void removeLight(LightSource* light, bool resetLit);
    LightSource* findItemLight(std::uint32_t item, int r, int g, int b) const;
    // Drops every entry (lights made by load are deleted; others stay with their creators).
    void removeAll();
    // Whether either list refers to the light, and whether the manager owns it (made by load).
    bool contains(const LightSource* light) const;
    bool ownsLight(const LightSource* light) const;

    void update();
    void update(std::uint32_t now);
    int lightElement(Element& element);

    void invalidateViewLighting(bool resetLit, std::uint32_t flags);
    void invalidateAroundLight(const LightSource* light, bool resetLit, std::uint32_t flags);
    void invalidateElementLighting(Element* element, std::uint32_t flags);
    void invalidateNodeLighting(ElementInstance* node, std::uint32_t flags);

    // Colour and highlight colour (0..255) at point, over the unbounded lights and list (null:
    // the point list).
    void computeLightAt(const Vector3& point, float queryRadius, float colour[3], float highlight[3],
                        const std::list<LightListEntry>* list = nullptr) const;
    void computeColourScale();
    // The colour scale the terrain cells use; 1.0 each while the flat override holds.
    void getColourScale(float& red, float& green, float& blue) const;

    void setQuality(int index);
    int qualityCount() const { return QualityRows; }
    bool setRadiusScales(float a, float b);
    void getRadiusScales(float& a, float& b) const;
    float effectiveRadius(const LightSource& light) const;

    // Relights one node's mesh; the work count (charged to the budget).
    int lightMesh(ElementInstance& node, const std::list<LightListEntry>& lights, float tintR, float tintG,
                  float tintB, int itemType, int waterState, float waterLevel, float waterDepth);

    bool save(std::FILE* file) const;
    // False, with nothing more read, for a record of another version or a short one.
    bool load(std::FILE* file);

    const std::list<LightListEntry>& ambientList() const { return ambientList_; }
    const std::list<LightListEntry>& pointList() const { return pointList_; }

    // The weather's two sky factors: dimness 0..1, daylight -1..1 (below 0 late in the dusk ramp).
    // Setting them answers whether a light that follows them (flags 8 and 0x10) needs relighting.
    bool setSkyFactors(float dimness, float daylight);
    void getSkyFactors(float& dimness, float& daylight) const
    {
        dimness = skyFactors_[0];
        daylight = skyFactors_[1];
    }

    std::int32_t ambientColour[3] = {5, 5, 10};
    std::int32_t lightQuality = 3;
    std::int32_t maxCount = 100;
    std::int32_t qualityLevel = 0;
    std::int32_t skipFrames = 1;
    std::int32_t avatarSkipFrames = 1;
    std::int32_t currentSkip = 1;
    float moveDelta = 2.0f;
    std::int32_t flickerEnabled = 0;
    std::int32_t flickerRange = 500;
    std::int32_t waterShading = 1;
    std::int32_t highlightEnabled = 1;
    std::int32_t flatOverride = 0;
    std::int32_t smoothAll = 0;
    std::int32_t reservedWord = 0;
    std::int32_t pointLightsEnabled = 1;
    std::int32_t mergedLists = 0;
    float colourScale[3] = {0.0f, 0.0f, 0.0f};
    std::uint32_t frameCounter = 0;
    std::int32_t qualityIndex = 56;
    std::uint32_t windowTotal = 0;
    std::uint32_t windowAccumulator = 0;
    std::uint32_t litThisFrame = 0;
    std::uint32_t budgetPerFrame = 0;
    float radiusScale[2] = {1.0f, 1.0f};
    std::int32_t reserved[3] = {0, 0, 0};

private:
    float skyFactors_[2] = {1.0f, 1.0f};
    struct Accumulator {
        float sums[4][4]; // unbounded, dynamic point, static point, highlight: r, g, b, weight
    };
    struct VertexScratch : Accumulator {
        Vector3 direction;
        float distance;
        float cosine;
        std::uint32_t state;
    };
    struct CornerScratch : Accumulator {
        int vertex;
        float cosine;
        bool shared;
    };

    float distanceToTarget(const LightSource& light) const;
    // Water state (0, 1, 2) and depth of the element for the lighting.
    int waterState(Element& element, float& level, float& depth) const;
    void insertSorted(LightListEntry entry, bool resetLit);
    // Binds the light to a live item (placed at the item when it has no position); false otherwise.
    bool attachToItem(LightSource& light, std::uint32_t item) const;
    bool eraseLight(std::list<LightListEntry>& list, std::list<LightListEntry>::iterator it, bool resetLit,
                    bool deleteLight);
    void markMesh(Mesh* mesh, bool resetLit, std::uint32_t flags);
    void markElement(Element& element, bool resetLit, std::uint32_t flags);
    void flatPath(ElementInstance& node, float tint[3]);
    int wholeMeshPath(ElementInstance& node, const std::list<LightListEntry>& lights, float tint[3]);

    WorldView* view_ = nullptr;
    LightingSettings settings_;
    LightItemHooks hooks_;
    std::list<LightListEntry> ambientList_;
    std::list<LightListEntry> pointList_;
    std::vector<VertexScratch> vertexScratch_;
    std::vector<CornerScratch> cornerScratch_;
};

// Published by the constructor.
extern LightManager* lightManager;
