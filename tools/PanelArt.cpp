#include "tools/PanelArt.h"

#include <cstdlib>

#include "tools/BitmapWriter.h"
#include "tools/RawFrameDrawing.h"

namespace {

using namespace rawframe;

std::uint8_t& at(RawFrame& frame, int x, int y)
{
    return frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
}

// A brown panel with a black edge and transparent rounded corners.
RawFrame messageBackground()
{
    RawFrame frame = blank(PanelArt::BackgroundWidth, PanelArt::BackgroundHeight, brown);
    const int w = frame.width, h = frame.height, r = PanelArt::CornerRadius;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int cx = x < r ? r - x : (x >= w - r ? x - (w - 1 - r) : 0);
            const int cy = y < r ? r - y : (y >= h - r ? y - (h - 1 - r) : 0);
            const int d2 = cx * cx + cy * cy;
            if (d2 > r * r)
                at(frame, x, y) = clear;
            else if (d2 > (r - 2) * (r - 2) && cx > 0 && cy > 0)
                at(frame, x, y) = black;
            else if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2)
                at(frame, x, y) = black;
        }
    }
    return frame;
}

// A button: its face lighter under the pointer and darker pressed, with a cross (cancel) or a
// tick (confirm) drawn in the language's colour.
RawFrame button(int kind, int state, int language)
{
    static constexpr std::uint8_t faces[] = {face, lightBrown, darkest};
    static constexpr std::uint8_t marks[] = {black, white, gold};
    RawFrame frame = blank(PanelArt::ButtonWidth, PanelArt::ButtonHeight, faces[state]);
    const int w = frame.width, h = frame.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                at(frame, x, y) = black;
            else if (state != 2 && (x == 1 || y == 1))
                at(frame, x, y) = lightBrown;
    const std::uint8_t mark = marks[language];
    const int cx = w / 2, cy = h / 2;
    for (int d = -6; d <= 6; ++d) {
        if (kind == 0) {
            at(frame, cx + d, cy + d * 6 / 10) = mark;
            at(frame, cx + d, cy - d * 6 / 10) = mark;
        } else if (d <= 0) {
            at(frame, cx + d - 2, cy - d / 2 + 2) = mark;
        } else {
            at(frame, cx + d - 2, cy - d + 2) = mark;
        }
    }
    return frame;
}

// The map of map 14 as a picture of 640 x 480: parchment with a grid over the area the map
// covers (185, 34)-(457, 432), the hollow's lake and the hills shaded.
RawFrame mapPicture()
{
    RawFrame frame = blank(640, 480, lightBrown);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            std::uint8_t& p = at(frame, x, y);
            if (x < 4 || y < 4 || x >= 636 || y >= 476)
                p = black;
            else if (x >= 185 && x < 457 && y >= 34 && y < 432) {
                p = (x - 185) % 34 == 0 || (y - 34) % 34 == 0 ? face : brown;
                // The lake south-west of the start and the ridge to the north-east.
                const int lx = x - 250, ly = y - 300, hx = x - 400, hy = y - 110;
                if (lx * lx + ly * ly < 30 * 30)
                    p = darkest;
                else if (hx * hx + hy * hy < 45 * 45)
                    p = darkBrown;
            }
        }
    }
    return frame;
}

// A small diamond marker.
RawFrame marker(std::uint8_t colour)
{
    RawFrame frame = blank(9, 9, clear);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const int d = std::abs(x - 4) + std::abs(y - 4);
            if (d <= 4)
                at(frame, x, y) = d == 4 ? black : colour;
        }
    return frame;
}

} // namespace

int PanelArt::buttonBitmap(int button, int state, int language)
{
    // Language 0 uses 517-522; the others 697-708.
    static constexpr int table[2][3][3] = {
        {{517, 697, 698}, {518, 701, 702}, {519, 699, 700}},
        {{520, 703, 704}, {521, 707, 708}, {522, 705, 706}},
    };
    return table[button][state][language];
}

std::map<int, std::vector<std::uint8_t>> PanelArt::bitmaps()
{
    std::map<int, std::vector<std::uint8_t>> out;
    out[MessageBackground] = BitmapWriter::write({messageBackground()});
    for (int kind = 0; kind < 2; ++kind)
        for (int state = 0; state < 3; ++state)
            for (int language = 0; language < 3; ++language)
                out[buttonBitmap(kind, state, language)] = BitmapWriter::write({button(kind, state, language)});
    out[MapPicture] = BitmapWriter::write({mapPicture()});
    out[MarkerOn] = BitmapWriter::write({marker(gold)});
    out[MarkerOff] = BitmapWriter::write({marker(white)});
    return out;
}
