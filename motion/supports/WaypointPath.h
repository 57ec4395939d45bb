#pragma once
// A smooth route through marker items tagged tag, tag + 1, ...: samples of a curve through the
// markers with their running lengths, the markers' orientations, and a progress value moved along
// it at a speed, reporting when it passes either end.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

class Item;

class WaypointPath {
public:
    static constexpr int markerType = 1134;
    static constexpr std::int32_t searchRadius = 3840;
    static constexpr int maxMarkers = 1024;
    // advance flags
    static constexpr int flagBounce = 1;
    static constexpr int flagWrap = 2;
    static constexpr int flagEndTrigger = 4;

    virtual ~WaypointPath() = default;

    // Builds the path of the markers tagged tag, tag + 1, ... around the item (unchanged when tag
    // is the current one) and puts the progress at the item's place on it; false without a path.
    bool build(Item& item, std::int32_t tag);
    // Moves the progress by one frame: 0, 1 when the end was passed, 2 when the start was.
    int advance(int flags, float frameMilliseconds);
    // Position and orientation at the progress; false without a path.
    bool evaluate(Vector3& position, Quaternion& orientation);
    void undo() { progress = previousProgress; }
    void clear();
    // The record; load answers false (and holds no path) on another version or damaged counts.
    bool save(std::FILE* file = nullptr) const;
    bool load(std::FILE* file = nullptr);

    // Runs trigger script number `script` of a marker; unset: none run.
    static void setTriggerHook(std::function<void(Item*, int script)> hook);
    static bool hasTriggerHook();

    float totalLength() const { return lengths.empty() ? 0.0f : lengths.back(); }
    bool hasPath() const { return tag != 0; }

    std::vector<Vector3> samples;
    std::vector<float> lengths;
    std::vector<Quaternion> orientations;
    std::vector<float> markerLengths;
    std::int32_t tag = 0;
    float progress = 0.0f;
    float previousProgress = 0.0f;
    float direction = 1.0f;
    float speed = 1.0f;
    std::int32_t sampleCursor = 0;
    std::int32_t markerCursor = 0;
    ItemHandle lastMarker;
    ItemHandle firstMarker;

private:
    void computeSamples(const std::vector<Vector3>& markers, int count);
    void placeProgress(const Vector3& at);
    void runEndTrigger(const ItemHandle& marker) const;
};
