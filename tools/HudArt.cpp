#include "tools/HudArt.h"

#include <cmath>
#include <utility>

#include "tools/BitmapWriter.h"
#include "tools/RawFrameDrawing.h"

namespace {

using namespace rawframe;

void disc(RawFrame& frame, int cx, int cy, int r, std::uint8_t fill, std::uint8_t edge)
{
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= r * r)
                put(frame, x, y, d2 > (r - 2) * (r - 2) ? edge : fill);
        }
}

// A flash: frames of the resting picture whose edge turns gold, white, gold, then the picture.
std::vector<RawFrame> flashing(const RawFrame& resting, std::uint8_t edge)
{
    std::vector<RawFrame> frames;
    for (std::uint8_t glow : {gold, white, gold}) {
        RawFrame frame = resting;
        for (std::uint8_t& pixel : frame.pixels)
            if (pixel == edge)
                pixel = glow;
        frames.push_back(frame);
    }
    frames.push_back(resting);
    return frames;
}

// A bar's icon: a brown plate with a trough for the fill at (fx, fy).
RawFrame barIcon(int width, int height, int fx, int fy, std::uint8_t badge)
{
    RawFrame frame = blank(width, height);
    box(frame, 0, fy - 6, width, fy + HudArt::FillHeight + 6, brown, black);
    box(frame, fx - 1, fy - 1, fx + HudArt::FillWidth + 1, fy + HudArt::FillHeight + 1, darkBrown, black);
    disc(frame, 16, fy + HudArt::FillHeight / 2, 12, badge, black);
    return frame;
}

RawFrame strip(int width, int height, std::uint8_t colour)
{
    RawFrame frame = blank(width, height, colour);
    for (int x = 0; x < width; ++x)
        put(frame, x, 0, white);
    return frame;
}

// A flash of another picture of an element (an alternate animation): its frames, then the
// element's resting picture, on which the element stays when the flash ends.
std::vector<RawFrame> flashingBack(const RawFrame& shown, const RawFrame& resting, std::uint8_t edge)
{
    std::vector<RawFrame> frames = flashing(shown, edge);
    frames.back() = resting;
    return frames;
}

// The bar's icon bitmap: its flash, ending on the resting frame.
std::vector<std::uint8_t> bar(int width, int height, int fx, int fy, std::uint8_t badge)
{
    return BitmapWriter::write(flashing(barIcon(width, height, fx, fy, badge), black));
}

// 3 x 5 glyphs of the digits, one row of bits a line.
constexpr std::uint8_t glyphs[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

RawFrame digit(int d)
{
    RawFrame frame = blank(HudArt::DigitWidth, HudArt::DigitHeight);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            if (glyphs[d][y] & (4 >> x))
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        put(frame, x * 2 + dx, y * 2 + dy, gold);
    return frame;
}

// An icon of 64 x 80: a disc with a mark in its colour, opaque from 8 pixels in.
RawFrame icon(std::uint8_t colour, std::uint8_t mark)
{
    RawFrame frame = blank(64, 80);
    box(frame, 8, 8, 56, 60, colour, black);
    box(frame, 20, 20, 44, 48, mark, black);
    return frame;
}

// The compass rose: an arrow from the centre of a 32 x 32 frame pointing at angle (radians,
// clockwise from up).
RawFrame rose(double angle)
{
    RawFrame frame = blank(32, 32);
    for (int r = 0; r < 14; ++r) {
        const int x = 16 + static_cast<int>(std::lround(std::sin(angle) * r));
        const int y = 16 - static_cast<int>(std::lround(std::cos(angle) * r));
        put(frame, x, y, r > 8 ? HudArt::Red : white);
        put(frame, x + 1, y, r > 8 ? HudArt::Red : white);
    }
    return frame;
}

RawFrame propertyIcon(std::uint8_t colour)
{
    RawFrame frame = blank(16, 16);
    disc(frame, 8, 8, 7, colour, black);
    // Drawn below the bar: the frame's origin lies above it.
    frame.originY = -34;
    return frame;
}

RawFrame warning(std::uint8_t colour)
{
    RawFrame frame = blank(64, 64);
    for (int y = 4; y < 60; ++y) {
        const int half = (y - 4) / 2;
        for (int x = 32 - half; x <= 32 + half; ++x)
            put(frame, x, y, x == 32 - half || x == 32 + half || y == 59 ? black : colour);
    }
    box(frame, 30, 20, 34, 44, black, black);
    box(frame, 30, 48, 34, 52, black, black);
    return frame;
}

// A window picture: a brown plate from column left on with a dark well per cell (cell left and top
// of each); the columns left of it are transparent.
RawFrame window(int width, int height, const std::vector<std::pair<int, int>>& cells, int left = 0)
{
    RawFrame frame = blank(width, height);
    box(frame, left, 0, width, height, brown, black);
    box(frame, left + 4, 4, width - 4, height - 4, lightBrown, darkBrown);
    for (const auto& [x, y] : cells)
        box(frame, x - 1, y - 1, x + 33, y + 33, darkBrown, black);
    return frame;
}

std::vector<std::pair<int, int>> grid(int rows, int columns, int gap, int x0, int y0, int groupSize, int groupGap)
{
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.emplace_back(x0 + c * (gap + 32) + (groupSize ? c / groupSize * groupGap : 0), y0 + r * (gap + 32));
    return cells;
}

// A small picture of a thing shown in the backpack window once the player has it.
RawFrame badge(int width, int height, std::uint8_t colour)
{
    RawFrame frame = blank(width, height);
    box(frame, 0, 0, width, height, colour, black);
    box(frame, 4, 4, width - 4, height - 4, colour, gold);
    return frame;
}

// An item's inventory picture: 32 x 32 with a border and a mark.
RawFrame itemPicture(std::uint8_t colour, std::uint8_t mark)
{
    RawFrame frame = blank(32, 32);
    box(frame, 2, 2, 30, 30, colour, black);
    for (int i = 6; i < 26; ++i) {
        put(frame, i, 31 - i, mark);
        put(frame, i + 1, 31 - i, mark);
    }
    return frame;
}

void addWindows(std::map<int, std::vector<std::uint8_t>>& out)
{
    // The backpack window (4 x 5 cells from (110, 124)) with the arrow count, the map, journal and
    // spellbook places and the mask of those three.
    // Its default place is 25 pixels left of the screen: the plate begins right of that.
    const int packWidth = 340, packHeight = 270, packLeft = 28;
    RawFrame pack = window(packWidth, packHeight, grid(4, 5, 1, 110, 124, 0, 0), packLeft);
    box(pack, 180, 52, 220, 70, darkBrown, black);
    out[557] = single(pack);
    std::vector<RawFrame> digits;
    for (int d = 0; d < 10; ++d)
        digits.push_back(digit(d));
    out[561] = BitmapWriter::write(digits);
    out[538] = single(badge(60, 26, HudArt::Sky));
    out[537] = single(badge(36, 44, darkBrown));
    out[539] = single(badge(44, 44, HudArt::Violet));
    RawFrame mask = blank(packWidth, packHeight);
    box(mask, 113, 88, 173, 114, black, black);
    box(mask, 69, 120, 105, 164, black, black);
    box(mask, 275, 130, 319, 174, black, black);
    out[566] = single(mask);
    // The toolbelt: twelve cells from (37, 44), 6 more pixels after every fourth; it flashes.
    out[565] = BitmapWriter::write(flashing(window(484, 84, grid(1, 12, 1, 37, 44, 4, 6)), black));
    // The bag window: 3 x 3 cells from (78, 86).
    out[513] = single(window(220, 200, grid(3, 3, 2, 78, 86, 0, 0)));
    // Item pictures, the gump shapes the sample world's types name: the default one, the chests',
    // the bags', the bottles', the lights', the keys', the loaves', the net's, the coins', the
    // reagents', the short sword's and the folded note's.
    const std::pair<int, RawFrame> pictures[] = {
        {7041, itemPicture(lightBrown, darkBrown)},     {7100, itemPicture(brown, gold)},
        {7101, itemPicture(lightBrown, brown)},         {7110, itemPicture(HudArt::Sky, white)},
        {7111, itemPicture(HudArt::Orange, darkBrown)}, {7112, itemPicture(HudArt::Steel, gold)},
        {7113, itemPicture(gold, brown)},               {7114, itemPicture(HudArt::Green, lightBrown)},
        {7115, itemPicture(gold, darkBrown)},           {7116, itemPicture(HudArt::Violet, HudArt::Green)},
        {7117, itemPicture(darkBrown, white)},          {7118, itemPicture(white, lightBrown)},
    };
    for (const auto& [number, picture] : pictures)
        out[number] = single(picture);
}

// The spell and ritual pictures the spellbook and the belt show for spell shortcuts: a disc on a
// framed square, its colour cycling through the fills.
void addSpellIcons(std::map<int, std::vector<std::uint8_t>>& out)
{
    const int spells[] = {654, 635, 638, 623, 617, 658, 642, 643, 618, 644, 639, 619, 7010, 662, 627,
                          630, 616, 626, 620, 631, 656, 641, 629, 633, 621, 640, 652, 646, 660, 659,
                          655, 632, 625, 645, 7011, 7012};
    const int rituals[] = {684, 680, 682, 681, 685, 683, 686, 679, 678};
    const std::uint8_t colours[] = {HudArt::Red, HudArt::Blue, HudArt::Green, HudArt::Sky, HudArt::Orange, HudArt::Violet};
    auto icon = [&](int n, std::uint8_t edge) {
        RawFrame frame = blank(32, 32);
        box(frame, 0, 0, 32, 32, darkBrown, edge);
        disc(frame, 16, 16, 11, colours[n % 6], white);
        return single(frame);
    };
    int n = 0;
    for (int number : spells)
        out[number] = icon(n++, black);
    for (int number : rituals)
        out[number] = icon(n++, gold);
}

} // namespace

std::map<int, std::vector<std::uint8_t>> HudArt::bitmaps()
{
    std::map<int, std::vector<std::uint8_t>> out;
    // Health (0) and mana (1): 240 wide, their fills and the beyond-maximum part and marker.
    out[529] = bar(240, 46, 36, 35, Red);
    out[571] = single(strip(FillWidth, FillHeight, Red));
    out[673] = single(strip(FillWidth, FillHeight, Violet));
    out[532] = single(strip(FillWidth, FillHeight, Green));
    out[540] = single(strip(FillWidth, FillHeight, lightBrown));
    out[541] = single(strip(3, 12, white));
    out[528] = bar(240, 48, 26, 37, Blue);
    out[572] = single(strip(FillWidth, FillHeight, Blue));
    // Breath (2): frame 0 only.
    out[527] = single(barIcon(260, 60, 53, 45, Sky));
    out[531] = single(strip(150, FillHeight, Sky));
    // Armour (3) and weapon (4).
    out[542] = bar(250, 24, 36, 6, Steel);
    out[615] = single(strip(FillWidth, FillHeight, Steel));
    out[624] = bar(290, 52, 36, 6, Orange);
    out[622] = single(strip(FillWidth, FillHeight, Orange));
    const std::pair<int, std::uint8_t> properties[] = {{648, white}, {628, Red}, {636, Orange}, {647, Sky}, {634, gold}, {637, Violet}};
    for (const auto& [number, colour] : properties)
        out[number] = single(propertyIcon(colour));
    // Compass (5): a dial of 104 x 104 and its rose.
    RawFrame dial = blank(104, 104);
    disc(dial, 52, 52, 50, face, black);
    disc(dial, 52, 52, 20, lightBrown, darkBrown);
    out[523] = BitmapWriter::write(flashing(dial, black));
    std::vector<RawFrame> roses;
    for (int i = 0; i < RoseFrames; ++i)
        roses.push_back(rose(2.0 * 3.14159265358979 * i / RoseFrames));
    out[570] = BitmapWriter::write(roses);
    // Backpack (6): its own flash, the item and gold animations and the digits.
    const RawFrame pack = icon(brown, lightBrown);
    out[524] = BitmapWriter::write(flashing(pack, black));
    out[612] = BitmapWriter::write(flashingBack(icon(brown, white), pack, black));
    out[613] = BitmapWriter::write(flashingBack(icon(brown, gold), pack, black));
    std::vector<RawFrame> digits;
    for (int d = 0; d < 10; ++d)
        digits.push_back(digit(d));
    out[614] = BitmapWriter::write(digits);
    // Spellbook (7) and journal (8), each with its alternate animation.
    const RawFrame spellbook = icon(Violet, gold);
    const RawFrame journal = icon(darkBrown, white);
    out[525] = BitmapWriter::write(flashing(spellbook, black));
    out[533] = BitmapWriter::write(flashingBack(icon(Violet, white), spellbook, black));
    out[526] = BitmapWriter::write(flashing(journal, black));
    out[696] = BitmapWriter::write(flashingBack(icon(darkBrown, gold), journal, black));
    // The speed warnings: polygons, mesh count, mesh memory.
    out[573] = single(warning(gold));
    out[560] = single(warning(Orange));
    out[563] = single(warning(Red));
    addWindows(out);
    addSpellIcons(out);
    return out;
}
