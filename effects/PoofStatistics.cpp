/*
 * Gathers per-frame work counts into one-second sums and peaks and prints them as averages on a
 * text page. The public arrays frame and forces hold the counts of the running frame; frameDone
 * folds them into the second's arrays, clears them and, when the second is up, calls print and
 * then startSecond. The page is made by the first open and kept after close, so from then on its
 * open flag decides whether frameDone does its work.
 */
#include "effects/PoofStatistics.h"

#include <cstring>

namespace poofstatistics {
const char* const labels[PoofForceKindCount] = {
    "Gravity", "Thrust", "Twister", "Spherize", "Vortex", "Bomb", "Repel", "Attract", "Friction",
    "Add Random Rotation", "Random Scale", "Point in Direction", "Scale by Speed", "Reduce Lifespan by Parent",
    "Damage", "Point at Force", "Stretch to Force", "Snap to Force", "Snap to Camera", "Snap to Item",
    "Point at Skelnode", "Stretch to Skelnode", "Snap to Skelnode", "Snap to Hardpoint", "Snap to Terrain",
    "Snap to Water", "Snap to Surface", "XY Plane Bounce", "Radial Plane Bounce", "XY Plane Kill",
    "Radial Plane Kill", "Proximity Kill", "Terrain Kill", "Water Surface Kill", "Water Exit Kill",
    "Water Exit Kill and Snap", "Water Enter Kill", "Water Enter Kill and Snap", "Parent Kill",
    "Incept Mean Ramp", "Item Speed Ramp", "Item Scale Ramp", "Item Color Ramp", "Item Translucency Ramp",
    "Item Skeletal Animation", "Light Color Flicker", "Light Range Flicker", "Light Color Ramp",
    "Light Range Ramp", "Light Diff Ramp", "Camera Shock", "Camera Take Screenshot", "CamFilter Color Ramp",
    "CamFilter Translucency Ramp", "Lifespan Ramp"};
} // namespace poofstatistics

const char* PoofStatistics::forceLabel(int kind)
{
    return kind >= 0 && kind < PoofForceKindCount ? poofstatistics::labels[kind] : "N/A";
}

void PoofStatistics::open(std::uint32_t nowMs)
{
    if (!page_)
        page_ = std::make_unique<Page>();
    page_->screen.open();
    page_->screen.clear();
    page_->open = true;
    // Due at once, so the first frameDone after opening prints a page.
    page_->nextPrintMs = nowMs;
    startSecond();
}

void PoofStatistics::close()
{
    if (!page_)
        return;
    page_->screen.clear();
    page_->screen.close();
    page_->open = false;
}

void PoofStatistics::startSecond()
{
    secondMax.fill(0);
    secondSum.fill(0);
    forceMax.fill(0);
    forceSum.fill(0);
    mathsCount.fill(0);
    mathsSum.fill(0);
    if (page_)
        page_->frames = 0.0f;
}

void PoofStatistics::frameDone(std::uint32_t nowMs)
{
    if (!isOpen())
        return;
    page_->frames += 1.0f;
    for (int i = 0; i < CounterCount; ++i) {
        secondSum[i] += frame[i];
        if (frame[i] > secondMax[i])
            secondMax[i] = frame[i];
    }
    for (int i = 0; i < PoofForceKindCount; ++i) {
        forceSum[i] += forces[i];
        if (forces[i] > forceMax[i])
            forceMax[i] = forces[i];
    }
    frame.fill(0);
    forces.fill(0);
    // The signed difference keeps working when the tick count wraps: due at 0xFFFFFFF0 with now at
    // 0x10 gives 32, so the page prints.
    if (static_cast<std::int32_t>(nowMs - page_->nextPrintMs) < 0)
        return;
    print();
    // The next print is counted from the last due time, so small delays do not add up: due 5000,
    // now 5016, next 6000. When a second or more late it restarts from now, without a burst of
    // prints to catch up: due 5000, now 6500, next 7500.
    const bool behind = nowMs - page_->nextPrintMs > 999;
    page_->nextPrintMs = (behind ? nowMs : page_->nextPrintMs) + 1000;
    startSecond();
}

void PoofStatistics::print()
{
    MonoScreen& s = page_->screen;
    const float frames = page_->frames > 0.0f ? page_->frames : 1.0f;
    s.setCursor(0, 0);
    s.printf("--------------------------------Poof Statistics--------------------------------");
    s.setCursor(31, 1);
    s.printf(" Frames : %d", static_cast<int>(page_->frames));
    int row = 2;
    auto line = [&](const char* label, std::uint32_t sum, std::uint32_t max) {
        if (row >= MonoScreen::Rows)
            return;
        char text[64];
        std::snprintf(text, sizeof text, "%s : %.1f (%d)", label, sum / frames, static_cast<int>(max));
        s.setCursor(32, row++);
        // Padding to 47 characters wipes what a longer text left in the row.
        s.printf("%-47s", text);
    };
    line("   Trig", mathsSum[Trig], mathsCount[Trig]);
    line("    Log", mathsSum[Log], mathsCount[Log]);
    line("   Sqrt", mathsSum[Sqrt], mathsCount[Sqrt]);
    std::uint32_t forceTotal = 0;
    std::uint32_t forceTop = 0;
    // The peak shown for all forces is the highest peak of a single kind, not of a whole frame:
    // kinds peaking at 5 and 8 give 8.
    for (int i = 0; i < PoofForceKindCount; ++i) {
        forceTotal += forceSum[i];
        forceTop = forceMax[i] > forceTop ? forceMax[i] : forceTop;
    }
    line("Forces", forceTotal, forceTop);
    for (int i = 0; i < PoofForceKindCount; ++i) {
        // Kinds with no work this second take no row, so the page's length changes between prints.
        if (forceSum[i] == 0 || row >= MonoScreen::Rows)
            continue;
        char label[32];
        std::snprintf(label, sizeof label, "  %20s", poofstatistics::labels[i]);
        line(label, forceSum[i], forceMax[i]);
    }
    const char* counters[] = {"Particles", "New Particles", "Killed Particles", "Teleports (NS)", "Moves (Solid)",
                              "Rotates", "Relights"};
    // The page shows New before Killed while the enum has them the other way round, so the labels
    // need this list of indexes.
    const Counter order[] = {Particles, New, Killed, Teleports, Moves, Rotates, Relights};
    for (int i = 0; i < 7; ++i)
        line(counters[i], secondSum[order[i]], secondMax[order[i]]);
    // Blanks the rows that only the previous print reached: lastLine 20 and row 17 clear rows 17
    // to 19.
    for (int r = row; r < page_->lastLine; ++r) {
        s.setCursor(0, r);
        s.printf("%-79s", "");
    }
    page_->lastLine = row;
}
