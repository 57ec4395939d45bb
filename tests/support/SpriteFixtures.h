#pragma once
// Builders of stored frames, stored bitmaps and palette files in the game's formats, and readers
// of canvas pixels, for tests.

#include <cstdint>
#include <string>
#include <vector>

#include "core/BitmapFrameHeader.h"
#include "core/LogPalette.h"

class Canvas;

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Rows of pixel values (8-bit indices or 16-bit colours); Transparent marks a pixel that no run
// of a run-length frame covers.
using Picture = std::vector<std::vector<int>>;
constexpr int Transparent = -1;

// A picture from text rows: '.' Transparent, '0' to '9' the digit, 'a' to 'z' 10 to 35, '~' 254.
Picture pictureFromText(const std::vector<std::string>& rows);

// A raw frame: the picture's values written as they stand (254 or the colour key then mark
// transparent pixels unless flags has Opaque). flags gains RawRows; Pixels16 in flags makes
// 2-byte pixels. Rows follow the row-offset table in order.
Bytes makeRawFrame(const Picture& picture, std::uint32_t flags = 0, int originX = 0, int originY = 0);

// A run-length frame encoded from the picture: Transparent pixels become skips, the rest copy runs
// or, when flags has FillRuns, fill runs for three or more equal pixels. flags loses RawRows.
Bytes makeRunLengthFrame(const Picture& picture, std::uint32_t flags = 0, int originX = 0, int originY = 0);

// One run-length row as stored: skip counts, codes and pixel bytes; long skips and runs are split.
Bytes encodeRunLengthRow(const std::vector<int>& row, int bytesPerPixel, bool fillRuns);

// A run-length frame of the given width over rows already coded as stored (height = rows.size()).
Bytes makeFrameFromRows(int width, const std::vector<Bytes>& rows, std::uint32_t flags = 0, int originX = 0,
                        int originY = 0);

// A stored bitmap: the 16-byte header (width and height from the first frame, the frame count),
// the frame table and the frames in order.
Bytes makeBitmap(const std::vector<Bytes>& frames);

// Byte offsets inside a frame made above: the frame's row-offset entry of row y.
constexpr std::size_t rowEntryOffset(int y)
{
    return BitmapFrameHeader::Size + static_cast<std::size_t>(y) * 4;
}
void patchU32(Bytes& bytes, std::size_t offset, std::uint32_t value);

// 256 distinct entries: entry i is red i, green 255 - i, blue (i * 7) & 0xFF, flags i & 3.
std::vector<win::PALETTEENTRY> makeTestPaletteEntries();
// Palette files of 256 entries: 1024 bytes {r, g, b, flags}; the same behind a 24-byte RIFF header
// (1048 bytes); 768 bytes {r, g, b} of components shifted right by 2.
Bytes makePaletteFile(const std::vector<win::PALETTEENTRY>& entries);
Bytes makeRiffPaletteFile(const std::vector<win::PALETTEENTRY>& entries);
Bytes makeRgbPaletteFile(const std::vector<win::PALETTEENTRY>& entries);

// An 8-bit canvas as text rows: 0 '.', 1 to 9 the digit, 10 to 35 'a' to 'z', 254 '~', else '?'.
std::vector<std::string> textOf(const Canvas& canvas);
// Rows of text on lines of their own, for failure messages.
std::string showRows(const std::vector<std::string>& rows);
// The 16-bit pixel at (x, y) of a 16-bit canvas.
std::uint16_t pixel16(const Canvas& canvas, int x, int y);

} // namespace testsupport
