/*
 * Counts frames and, once at least a second has passed, turns the totals into per-frame averages.
 * stepAt is called once per frame; on the closing frame it gathers clip distances and mesh totals,
 * sets the three warning flags, prints to the monochrome page, hands a report to the gump and
 * calls reset. The counters in frameCounters are filled elsewhere and cleared here.
 */
#include "shell/debug/FrameMetrics.h"

#include <string>

#include "core/BackgroundLoader.h"
#include "core/MeshLoader.h"
#include "platform/win/Time.h"
#include "render/FrameCounters.h"

std::uint8_t polygonWarning = 0;
std::uint8_t meshCountWarning = 0;
std::uint8_t meshMemoryWarning = 0;

FrameMetrics frameMetrics;

namespace {

// The page template: 16 lines at column 24 from row 4, in code page 437 box characters.
std::string frameLine(unsigned char left, const char* inner, unsigned char right)
{
    // A null inner gives a rule of 30 line characters, the same width as the texts, so the borders
    // line up.
    std::string line(1, static_cast<char>(left));
    if (inner)
        line += inner;
    else
        line.append(30, static_cast<char>(0xC4));
    line.push_back(static_cast<char>(right));
    return line;
}

} // namespace

FrameMetrics::FrameMetrics() = default;

void FrameMetrics::reset(std::uint32_t now)
{
    // Saved before the count is cleared, so the last full period stays readable.
    reportedFrames = frames;
    frames = 0;
    polygonsDrawn = 0;
    textureBytes = 0;
    frameCounters.polygons = 0;
    frameCounters.textureBytesUploaded = 0;
    lastSecond = now;
    firstFrameOfSecond = true;
}

void FrameMetrics::step() { stepAt(win::getTickCount()); }

void FrameMetrics::stepAt(std::uint32_t now)
{
    if (!enabled)
        return;
    // Polygons counted between the reset and this first step are dropped, though the frame itself
    // is counted.
    if (firstFrameOfSecond) {
        frameCounters.polygons = 0;
        firstFrameOfSecond = false;
    }
    ++frames;
    // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFF00 to 0x300 is 1024 ms.
    if (now - lastSecond < 1000)
        return;
    if (readClips)
        readClips(farClip, middleClip);
    // Without a loader the previous mesh figures stand.
    if (loaderA) {
        meshCount = static_cast<std::uint32_t>(loaderA->loadedMeshCount.load());
        meshMemory = static_cast<std::uint32_t>(loaderA->loadedMeshBytes.load());
    }
    polygonsDrawn = frameCounters.polygons;
    textureBytes = frameCounters.textureBytesUploaded;
    // frames is at least 1 here, as it was raised above.
    const std::uint32_t polygonsPerFrame = polygonsDrawn / frames;
    // Both divisions round down: 3,000,000 bytes over 30 frames give 2929 KB, then 97.
    const std::uint32_t textureKb = textureBytes / 1024 / frames;
    // A value equal to its limit does not warn.
    polygonWarning = polygonsPerFrame > warnPolyLimit;
    meshCountWarning = meshCount > warnMeshNumLimit;
    meshMemoryWarning = meshMemory > warnMeshRamLimit;
    if (monoPage == 1 && screen.isOpen()) {
        // Column 41 is the page's column 24, one border and 16 characters of label. Left-aligned
        // padding overwrites the longer number before it.
        screen.setCursor(41, 5);
        screen.printf("%-3d", static_cast<int>(frames));
        const int values[] = {farClip, middleClip, static_cast<int>(polygonsPerFrame), static_cast<int>(textureKb)};
        for (int i = 0; i < 4; ++i) {
            screen.setCursor(49, 7 + i);
            screen.printf("%-5d", values[i]);
        }
    }
    if (metricsGump)
        metricsGump(FrameMetricsReport{frames, farClip, middleClip, polygonsPerFrame, textureKb});
    // Last, since it clears the counts used above. The next period starts at now, so any excess
    // over a second is not carried over.
    reset(now);
}

void FrameMetrics::showPage()
{
    // Draws only the frame and labels; stepAt fills in figures once setPage has chosen page 1.
    screen.open();
    screen.clear();
    const std::string lines[] = {
        frameLine(0xDA, nullptr, 0xBF),
        frameLine(0xB3, "           FPS: xxx           ", 0xB3),
        frameLine(0xC3, nullptr, 0xB4),
        frameLine(0xB3, "              Far Clip: xxxxx ", 0xB3),
        frameLine(0xB3, "           Middle Clip: xxxxx ", 0xB3),
        frameLine(0xB3, "           Polys/Frame: xxxxx ", 0xB3),
        frameLine(0xB3, " Texture RAM Used (KB): xxxxx ", 0xB3),
        frameLine(0xC3, nullptr, 0xB4),
        frameLine(0xB3, "               Objects: xxxxx ", 0xB3),
        frameLine(0xB3, "      Fast Area Chunks: xxx   ", 0xB3),
        frameLine(0xC3, nullptr, 0xB4),
        frameLine(0xB3, "         Light Sources: xxx   ", 0xB3),
        frameLine(0xB3, "       Faces Lit/Frame: xxxxx ", 0xB3),
        frameLine(0xC3, nullptr, 0xB4),
        frameLine(0xB3, "      Kernel Processes: xxx   ", 0xB3),
        frameLine(0xC0, nullptr, 0xD9),
    };
    for (int i = 0; i < 16; ++i) {
        screen.setCursor(24, 4 + i);
        screen.printf("%s\n", lines[i].c_str());
    }
}

void FrameMetrics::hidePage()
{
    // Cleared while still open, so the page does not stay on the monitor.
    screen.clear();
    screen.close();
}
