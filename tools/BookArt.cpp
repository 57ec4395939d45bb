#include "tools/BookArt.h"

#include <algorithm>

#include "tools/BitmapWriter.h"
#include "tools/RawFrameDrawing.h"

namespace {

using namespace rawframe;

constexpr std::uint8_t paper = lightBrown;
constexpr std::uint8_t paperShade = brown;
constexpr std::uint8_t edge = darkest;
constexpr std::uint8_t red = 169;

// Parchment: a pale sheet with faint shaded fibres and a darker rim.
RawFrame parchment(int width, int height, int seed)
{
    RawFrame frame = blank(width, height, paper);
    std::uint32_t state = std::uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            if ((state >> 16) % 11 == 0)
                put(frame, x, y, paperShade);
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int rim = std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
            if (rim < 3)
                put(frame, x, y, rim == 0 ? edge : paperShade);
        }
    return frame;
}

// A corner mark of 32 x 32: a folded corner with an arrow pointing left (back) or right.
RawFrame cornerMark(bool forward)
{
    RawFrame frame = blank(32, 32, clear);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int fromCorner = forward ? (31 - x) + y : x + y;
            if (fromCorner < 28)
                put(frame, x, y, fromCorner > 25 ? edge : paperShade);
        }
    for (int i = 0; i < 6; ++i) {
        const int tip = forward ? 26 : 5;
        const int step = forward ? -1 : 1;
        for (int dy = -i; dy <= i; ++dy)
            put(frame, tip + step * i, 8 + dy, black);
    }
    return frame;
}

// A 32 x 32 control: a framed square (check box) or round (radio button), marked when `on`.
RawFrame control(bool round, bool on)
{
    RawFrame frame = blank(32, 32, clear);
    for (int y = 6; y < 26; ++y)
        for (int x = 6; x < 26; ++x) {
            const int dx = x - 16, dy = y - 16;
            const int d2 = dx * dx + dy * dy;
            if (round && d2 > 100)
                continue;
            const bool rim = round ? d2 > 72 : (x == 6 || y == 6 || x == 25 || y == 25);
            put(frame, x, y, rim ? black : (on && (round ? d2 < 30 : (dx == dy || dx == -dy || dx == dy + 1))) ? red : paper);
        }
    return frame;
}

// A labelled button plate of 64 x 48 in a colour.
RawFrame button(std::uint8_t colour)
{
    RawFrame frame = blank(64, 48, clear);
    box(frame, 18, 17, 64, 48, colour, black);
    box(frame, 24, 23, 58, 42, white, black);
    return frame;
}

} // namespace

std::map<int, std::vector<std::uint8_t>> BookArt::bitmaps()
{
    std::map<int, std::vector<std::uint8_t>> out;
    // The page backgrounds of the journal's sections (the models' own page textures are textures
    // of the sample art).
    for (int number : {574, 575, 576, 577, 578, 579, 580, 581, 582, 583, 584, 590, 591})
        out[number] = single(parchment(256, 256, number));
    // The spellbook's page backgrounds: the spells' left pages by circle, their right page, the
    // rituals, the glossary and the reagents.
    for (int number : {592, 593, 594, 595, 596, 603, 7379, 7380, 7381, 7382, 7383, 7384, 7385, 7386})
        out[number] = single(parchment(256, 256, number));
    // The frame round a spell's 32 x 32 icon.
    RawFrame iconFrame = blank(38, 38, clear);
    for (int i = 0; i < 38; ++i)
        for (int rim : {0, 37}) {
            put(iconFrame, i, rim, edge);
            put(iconFrame, rim, i, edge);
        }
    out[597] = single(iconFrame);
    out[587] = single(cornerMark(false));
    out[588] = single(cornerMark(true));
    // Check box (off, on), radio button (off, on), the slider's track and knob.
    out[663] = single(control(false, false));
    out[664] = single(control(false, true));
    out[665] = single(control(true, false));
    out[666] = single(control(true, true));
    RawFrame track = blank(170, 14, clear);
    box(track, 15, 5, 155, 9, edge, black);
    out[667] = single(track);
    RawFrame knob = blank(16, 16, clear);
    box(knob, 2, 0, 14, 16, red, black);
    out[668] = single(knob);
    // The save slot's picture frame (round a 256 x 128 thumbnail) and the buttons.
    RawFrame slotFrame = blank(256, 130, clear);
    for (int x = 0; x < 256; ++x) {
        put(slotFrame, x, 0, black);
        put(slotFrame, x, 129, black);
    }
    out[585] = single(slotFrame);
    out[676] = single(button(171));
    out[674] = single(button(171));
    out[677] = single(button(170));
    RawFrame remove = blank(106, 16, clear);
    box(remove, 0, 0, 106, 16, paperShade, black);
    out[675] = single(remove);
    return out;
}
