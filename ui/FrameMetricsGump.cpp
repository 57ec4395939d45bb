/*
 * Shows five performance counters as one fixed-width line of text on an opaque box. setValues
 * stores the numbers and asks for a redraw; the text itself is built in draw, so buffer_ holds the
 * template until a draw follows. The box goes down before LabelGump::draw puts the glyphs over it.
 */
#include "ui/FrameMetricsGump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"

// 50 characters and the terminating zero. The constructor copies buffer_.size() bytes out of
// Template, so a shorter template would be read past its end.
static_assert(sizeof("FPS:XXX Clipping:XXXXX/XXXXX PPF:XXXX TPF(KB):XXXX") == 51);

FrameMetricsGump::FrameMetricsGump(Gump* parentGump) : LabelGump(GumpId(GumpId::make(0, 0)), parentGump, 0, nullptr)
{
    std::memcpy(buffer_.data(), Template, buffer_.size());
    rect = Rect{0, 0, 0, 0};
    setText(0, buffer_.data());
    eventMask = AllButIdle;
}

std::array<char, 51> FrameMetricsGump::format(std::int32_t fps, std::int32_t clipped, std::int32_t total,
                                              std::int32_t ppf, std::int32_t tpf)
{
    // Clamping keeps the line at 50 characters: 1200 frames a second print as 999 and a negative
    // count as zeros, so snprintf has no need to truncate.
    std::array<char, 51> line{};
    std::snprintf(line.data(), line.size(), "FPS:%03d Clipping:%05d/%05d PPF:%04d TPF(KB):%04d", std::clamp(fps, 0, 999),
                  std::clamp(clipped, 0, 99999), std::clamp(total, 0, 99999), std::clamp(ppf, 0, 9999),
                  std::clamp(tpf, 0, 9999));
    return line;
}

void FrameMetricsGump::setValues(std::int32_t fps, std::int32_t clipped, std::int32_t total, std::int32_t ppf,
                                 std::int32_t tpf)
{
    counters_ = {fps, clipped, total, ppf, tpf};
    redraw();
}

void FrameMetricsGump::draw(const Rect* clip, int x, int y)
{
    if (Canvas* canvas = gumps::currentCanvas) {
        // Opaque over the label's own rectangle.
        const int left = std::max(x, 0), top = std::max(y, 0);
        // right and bottom are exclusive; fillRect takes inclusive corners, hence the - 1 in the
        // 8-bit case.
        const int right = std::min(x + width(), canvas->width), bottom = std::min(y + height(), canvas->height);
        if (canvas->bitsPerPixel == 8) {
            canvas->fillRect(left, top, right - 1, bottom - 1, 0);
        } else if (canvas->bitsPerPixel == 16) {
            auto* pixels = reinterpret_cast<std::uint16_t*>(canvas->pixels);
            for (int row = top; row < bottom; ++row)
                std::fill(pixels + static_cast<std::size_t>(row) * canvas->pitch + left,
                          pixels + static_cast<std::size_t>(row) * canvas->pitch + right, std::uint16_t{0x8000});
        } else {
            gumps::logMessage("Bad gump bit depth");
        }
    }
    buffer_ = format(counters_[0], counters_[1], counters_[2], counters_[3], counters_[4]);
    LabelGump::draw(clip, x, y);
}
