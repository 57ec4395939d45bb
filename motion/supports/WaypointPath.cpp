/*
 * Turns a run of marker items with consecutive tags into a smooth curve and moves a point along
 * it. build collects the markers, samples the curve and records the distance travelled at each
 * sample and marker; load restores the same arrays from a save. After either, advance changes
 * progress, a distance along the curve, and evaluate turns that distance into a position and an
 * orientation. The sample and marker arrays are parallel to their length arrays and must change
 * together. The two cursors only remember where evaluate last found its place.
 */
#include "motion/supports/WaypointPath.h"

#include "core/SaveStream.h"
#include "core/SaveFields.h"
#include "core/WorldPoint.h"
#include "world/Item.h"
#include "world/ItemSearch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {


// One hook shared by every path. While it is empty, reaching an end still works but triggers
// nothing.
std::function<void(Item*, int)> triggerHook;

// 1,048,576 entries; load refuses a larger count for samples or lengths before resizing anything.
constexpr std::uint32_t maxSamples = 1u << 20;

Vector3 toVector(const WorldPoint& p)
{
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

// A count written before its array, checked against the limit before anything is allocated.
bool readCount(std::uint32_t& count, std::uint32_t limit, std::FILE* f)
{
    return SaveStream::readU32(count, f) && count <= limit;
}

} // namespace

void WaypointPath::setTriggerHook(std::function<void(Item*, int)> hook) { triggerHook = std::move(hook); }

bool WaypointPath::hasTriggerHook() { return triggerHook != nullptr; }

// Setting tag to 0 matters as much as emptying the arrays: build returns early when the wanted tag
// equals the current one. progress, direction and speed are left as they are; build places
// progress anew, and the other two carry over to the next path.
void WaypointPath::clear()
{
    samples.clear();
    lengths.clear();
    orientations.clear();
    markerLengths.clear();
    tag = 0;
    sampleCursor = markerCursor = 0;
    lastMarker.release();
    firstMarker.release();
}

// Builds the path whose first marker has the wanted tag, searching around the item. Asking again
// for the current tag returns true without touching progress, so repeated calls do not restart the
// movement. The old path is cleared before the search, so a failed search leaves no path at all.
bool WaypointPath::build(Item& item, std::int32_t wanted)
{
    if (wanted == 0)
        return false;
    if (wanted == tag)
        return true;
    clear();
    std::vector<Item*> found(maxMarkers, nullptr);
    const WorldPoint at = item.getWorldPosition();
    int count = collectItemsOfType(found.data(), maxMarkers, at, searchRadius, markerType,
                                   ItemSearch::exactType | ItemSearch::fullOnly);
    // Order by tag; a missing tag ends the path. A marker already in its place whose tag repeats
    // later ends it a marker earlier; one swapped into its place is not checked for repeats.
    for (int f = 0; f < count; ++f) {
        // Place f must hold tag wanted + f. With wanted 5 and tags 7, 5, 6, the first pass swaps
        // to 5, 7, 6 and the second to 5, 6, 7.
        const std::int32_t expected = wanted + f;
        if (found[f]->tag() != expected) {
            int later = f + 1;
            while (later < count && found[later]->tag() != expected)
                ++later;
            if (later == count) {
                // Keeps the markers already in order: tags 5, 6, 8 stop at f = 2 and give a path
                // of two.
                count = f;
                break;
            }
            std::swap(found[f], found[later]);
            continue;
        }
        bool repeated = false;
        for (int later = f + 1; later < count && !repeated; ++later)
            repeated = found[later]->tag() == expected;
        if (repeated) {
            // A repeat found at f = 3 leaves count 2, markers 0 and 1. At f = 0 the max stops the
            // count from becoming -1.
            count = std::max(f - 1, 0);
            break;
        }
    }
    if (count < 2)
        return false;
    tag = wanted;
    firstMarker = found[0];
    lastMarker = found[count - 1];
    std::vector<Vector3> markers;
    markers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        markers.push_back(toVector(found[i]->getWorldPosition()));
    // Must come before placeProgress and the marker loop below, which both read samples and
    // lengths.
    computeSamples(markers, count);
    placeProgress(toVector(at));
    for (int i = 0; i < count; ++i) {
        // q and -q are the same rotation. The w of q times the previous conjugate equals the dot
        // product of the two, so a negative w means -q lies nearer and gives evaluate the shorter
        // blend.
        Quaternion q = found[i]->getOrientation();
        // The same rotation reached the short way from the previous marker's.
        if (i >= 2 && Quaternion::product(q, orientations.back().conjugated()).w < 0.0f)
            q *= -1.0f;
        orientations.push_back(q);
    }
    // The curve need not pass through the inner markers, so each marker takes the length of its
    // nearest sample. On a tie the earlier sample wins.
    for (const Vector3& marker : markers) {
        std::size_t nearest = 0;
        float best = (samples[0] - marker).length();
        for (std::size_t s = 1; s < samples.size(); ++s)
            if (const float d = (samples[s] - marker).length(); d < best) {
                best = d;
                nearest = s;
            }
        markerLengths.push_back(lengths[nearest]);
    }
    sampleCursor = markerCursor = 0;
    return true;
}

// Samples one Bézier curve over all the markers. The end markers enter once and the inner ones
// twice, which draws the curve closer to them; four markers give six control points.
void WaypointPath::computeSamples(const std::vector<Vector3>& markers, int count)
{
    // The widest gap sets the sample count for the whole path: a longest gap of 100 with three
    // markers gives ceil(100 / 32) * 3 = 12 samples.
    float longest = 0.0f;
    for (int i = 1; i < count; ++i)
        longest = std::max(longest, (markers[static_cast<std::size_t>(i)] - markers[static_cast<std::size_t>(i - 1)]).length());
    // Coincident markers still give a path of two samples.
    const int sampleCount = std::max(2, static_cast<int>(std::ceil(longest / 32.0f)) * count);
    std::vector<Vector3> control;
    control.push_back(markers.front());
    for (int i = 1; i + 1 < count; ++i) {
        control.push_back(markers[static_cast<std::size_t>(i)]);
        control.push_back(markers[static_cast<std::size_t>(i)]);
    }
    control.push_back(markers.back());
    samples.assign(static_cast<std::size_t>(sampleCount), Vector3());
    std::vector<Vector3> work(control.size());
    // Stops one short of the end; the last sample is copied from the last control point, so the
    // path ends there without rounding.
    for (int k = 0; k + 1 < sampleCount; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(sampleCount - 1);
        // Copied afresh for each sample because the reduction below overwrites it. Each level
        // blends neighbours until work[0] is the point: 0, 10, 10, 20 at t = 0.5 become 5, 10, 15,
        // then 7.5, 12.5, then 10.
        work = control;
        for (std::size_t level = work.size() - 1; level > 0; --level)
            for (std::size_t i = 0; i < level; ++i)
                work[i] = work[i] + (work[i + 1] - work[i]) * t;
        samples[static_cast<std::size_t>(k)] = work[0];
    }
    samples.back() = control.back();
    // Running distance from the first sample: it starts at 0 and never decreases, which evaluate's
    // search relies on.
    lengths.assign(samples.size(), 0.0f);
    for (std::size_t s = 1; s < samples.size(); ++s)
        lengths[s] = lengths[s - 1] + (samples[s] - samples[s - 1]).length();
}

// Needs samples and lengths filled, since samples[0] is read without a test.
void WaypointPath::placeProgress(const Vector3& at)
{
    std::size_t b = 0;
    float d = (samples[0] - at).length();
    for (std::size_t s = 1; s < samples.size(); ++s)
        if (const float e = (samples[s] - at).length(); e < d) {
            d = e;
            b = s;
        }
    progress = lengths[b];
    // An end sample lacks one of the two neighbours read below. The d test also keeps the divisor
    // above 1, as n is never less than d.
    if (b == 0 || b + 1 == samples.size() || d <= 1.0f)
        return;
    const float before = (samples[b - 1] - at).length();
    const float after = (samples[b + 1] - at).length();
    const float n = std::min(before, after);
    if (before < after)
        --b;
    progress = lengths[b] + (n - d) / n * (lengths[b + 1] - lengths[b]);
}

void WaypointPath::runEndTrigger(const ItemHandle& marker) const
{
    if (Item* item = marker.get(); item && triggerHook)
        triggerHook(item, 2);
}

// Moves progress by one frame and answers 0 while inside the path or without one, 1 past the last
// marker and 2 before the first. At 50 ms, speed 200 and direction 1 the step is 10 units.
int WaypointPath::advance(int flags, float frameMilliseconds)
{
    if (!hasPath())
        return 0;
    previousProgress = progress;
    progress += frameMilliseconds / 1000.0f * speed * direction;
    const float total = totalLength();
    if (progress < 0.0f) {
        progress = 0.0f;
        if (flags & flagEndTrigger)
            runEndTrigger(firstMarker);
        // Bounce wins when both flags are set. Distance beyond the end is dropped, not carried
        // into the next lap or the way back.
        if (flags & flagBounce)
            direction = 1.0f;
        else if (flags & flagWrap)
            progress = total - 1.0f;
        return 2;
    }
    if (progress > total) {
        progress = total - 1.0f;
        if (flags & flagEndTrigger)
            runEndTrigger(lastMarker);
        if (flags & flagBounce)
            direction = -1.0f;
        else if (flags & flagWrap)
            progress = 0.0f;
        return 1;
    }
    return 0;
}

// Looks progress up twice, among the samples for the position and among the markers for the
// orientation. On false both outputs are left untouched.
bool WaypointPath::evaluate(Vector3& position, Quaternion& orientation)
{
    if (!hasPath() || samples.empty() || orientations.empty())
        return false;
    const int lastSample = static_cast<int>(samples.size()) - 1;
    const int lastMarkerIndex = static_cast<int>(orientations.size()) - 1;
    // load takes the cursors and progress as stored, so they are brought into range before they
    // index anything. The progress clamp also covers a path shorter than 1 unit, where advance's
    // total - 1 is negative.
    sampleCursor = std::clamp(sampleCursor, 0, lastSample);
    markerCursor = std::clamp(markerCursor, 0, lastMarkerIndex);
    progress = std::clamp(progress, 0.0f, totalLength());

    // Together the two loops settle on the first sample whose length is at least progress,
    // starting from the last frame's place. With lengths 0, 10, 20, 30 and progress 14 the cursor
    // is 2 and t is 0.4.
    while (sampleCursor < lastSample && lengths[static_cast<std::size_t>(sampleCursor)] < progress)
        ++sampleCursor;
    while (sampleCursor > 0 && lengths[static_cast<std::size_t>(sampleCursor - 1)] >= progress)
        --sampleCursor;
    if (sampleCursor == 0) {
        position = samples[0];
    } else {
        const std::size_t c = static_cast<std::size_t>(sampleCursor);
        const float span = lengths[c] - lengths[c - 1];
        const float t = span > 0.0f ? (progress - lengths[c - 1]) / span : 0.0f;
        position = samples[c - 1] + (samples[c] - samples[c - 1]) * t;
    }

    // The same search over the marker lengths: with 0, 40, 100 and progress 70 the orientation is
    // halfway between markers 1 and 2.
    while (markerCursor < lastMarkerIndex && markerLengths[static_cast<std::size_t>(markerCursor)] < progress)
        ++markerCursor;
    while (markerCursor > 0 && markerLengths[static_cast<std::size_t>(markerCursor - 1)] >= progress)
        --markerCursor;
    if (markerCursor == 0) {
        orientation = orientations[0];
        return true;
    }
    const std::size_t c = static_cast<std::size_t>(markerCursor);
    const float span = markerLengths[c] - markerLengths[c - 1];
    const float t = span > 0.0f ? (progress - markerLengths[c - 1]) / span : 0.0f;
    const Quaternion& a = orientations[c - 1];
    const Quaternion& b = orientations[c];
    const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // Slerp's weights divide by the sine of the angle, which vanishes as the dot nears 1 or -1.
    // Here the rotations differ by about half a degree at most, so the nearer one is taken whole.
    if (std::fabs(dot) >= 0.99999f)
        orientation = t < 0.5f ? a : b;
    else
        orientation = Quaternion::slerp(a, b, t);
    return true;
}

// The leading 0 is the version that load insists on. Each array follows its own count, and after a
// failed write the loops run on without writing.
bool WaypointPath::save(std::FILE* f) const
{
    bool ok = SaveStream::writeU32(0, f);
    ok = ok && SaveStream::writeU32(static_cast<std::uint32_t>(samples.size()), f);
    for (const Vector3& s : samples)
        ok = ok && savefields::writeVector(f, s);
    ok = ok && SaveStream::writeU32(static_cast<std::uint32_t>(lengths.size()), f);
    for (float l : lengths)
        ok = ok && SaveStream::writeF32(l, f);
    ok = ok && SaveStream::writeU32(static_cast<std::uint32_t>(orientations.size()), f);
    for (const Quaternion& q : orientations)
        ok = ok && savefields::writeQuaternionWxyz(f, q);
    ok = ok && SaveStream::writeU32(static_cast<std::uint32_t>(markerLengths.size()), f);
    for (float l : markerLengths)
        ok = ok && SaveStream::writeF32(l, f);
    // The marker and sample counts go out a second time here; load compares them with the array
    // sizes.
    ok = ok && SaveStream::writeI32(tag, f) && SaveStream::writeF32(progress, f) &&
         SaveStream::writeF32(previousProgress, f) && SaveStream::writeF32(direction, f) &&
         SaveStream::writeF32(speed, f) && SaveStream::writeI32(static_cast<std::int32_t>(orientations.size()), f) &&
         SaveStream::writeI32(static_cast<std::int32_t>(samples.size()), f) && SaveStream::writeI32(sampleCursor, f) &&
         SaveStream::writeI32(markerCursor, f);
    return ok && SaveStream::writeU32(lastMarker.save(), f) && SaveStream::writeU32(firstMarker.save(), f);
}

// Whatever the failure, the path ends up empty, though progress, direction and speed may keep
// values already read.
bool WaypointPath::load(std::FILE* f)
{
    clear();
    std::uint32_t version = 0;
    if (!SaveStream::readU32(version, f) || version != 0)
        return false;
    std::uint32_t count = 0;
    bool ok = readCount(count, maxSamples, f);
    if (ok)
        samples.resize(count);
    // After a failed count the array stays empty, and after a failed element the remaining ones
    // are not read.
    for (Vector3& s : samples)
        ok = ok && savefields::readVector(f, s);
    ok = ok && readCount(count, maxSamples, f);
    if (ok)
        lengths.resize(count);
    for (float& l : lengths)
        ok = ok && SaveStream::readF32(l, f);
    ok = ok && readCount(count, maxMarkers, f);
    if (ok)
        orientations.resize(count);
    for (Quaternion& q : orientations)
        ok = ok && savefields::readQuaternionWxyz(f, q);
    ok = ok && readCount(count, maxMarkers, f);
    if (ok)
        markerLengths.resize(count);
    for (float& l : markerLengths)
        ok = ok && SaveStream::readF32(l, f);
    // A negative count becomes a huge size_t in the comparison below and so cannot match.
    std::int32_t markers = 0, sampleCount = 0;
    ok = ok && SaveStream::readI32(tag, f) && SaveStream::readF32(progress, f) &&
         SaveStream::readF32(previousProgress, f) && SaveStream::readF32(direction, f) && SaveStream::readF32(speed, f) &&
         SaveStream::readI32(markers, f) && SaveStream::readI32(sampleCount, f) && SaveStream::readI32(sampleCursor, f) &&
         SaveStream::readI32(markerCursor, f);
    std::uint32_t last = 0, first = 0;
    ok = ok && SaveStream::readU32(last, f) && SaveStream::readU32(first, f);
    // The arrays must agree with each other and with the counts: a path reads them together.
    const bool consistent = lengths.size() == samples.size() && markerLengths.size() == orientations.size() &&
                            static_cast<std::size_t>(sampleCount) == samples.size() &&
                            static_cast<std::size_t>(markers) == orientations.size() &&
                            (tag == 0 || (samples.size() >= 2 && orientations.size() >= 2));
    // An empty path with tag 0 is a valid record; a nonzero tag needs at least two samples and two
    // orientations.
    if (!ok || !consistent) {
        clear();
        return false;
    }
    // The handles are set last, so a refused record leaves them released.
    lastMarker.load(last);
    firstMarker.load(first);
    return true;
}
