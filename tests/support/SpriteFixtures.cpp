/*
 * Builds stored sprite frames, whole bitmaps and palette files as little-endian bytes, and turns
 * canvas pixels back into text or values to compare. A picture goes either through makeRawFrame
 * or, row by row, through encodeRunLengthRow into makeFrameFromRows. Both paths start from
 * frameHead, which reserves a zeroed row table, and fill in a row's entry with patchU32 just
 * before appending the row, while the size of the output still tells where the row begins.
 * makeBitmap then sets a header and frame table before finished frames. The functions share no
 * state, and a malformed picture raises std::invalid_argument.
 */
#include "tests/support/SpriteFixtures.h"

#include <cstring>
#include <stdexcept>

#include "core/BitmapHeader.h"
#include "core/Canvas.h"

namespace testsupport {

namespace {

// A skip or plain copy code is one byte, hence 255; with the low bit taken to tell fill from copy,
// seven bits remain for the length, hence 127.
constexpr int MaxCount = 255;       // skip counts and plain copy codes
constexpr int MaxCodedCount = 127;  // runs coded with a fill bit
constexpr int FillFrom = 3;         // equal pixels worth a fill run

void putU16(Bytes& out, std::uint32_t value)
{
    // The casts drop higher bits, so 0x1234 gives 0x34, 0x12 and a negative pixel value is cut to
    // its low bytes.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putU32(Bytes& out, std::uint32_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

void putPixel(Bytes& out, int value, int bytesPerPixel)
{
    if (bytesPerPixel == 2)
        putU16(out, static_cast<std::uint32_t>(value));
    else
        out.push_back(static_cast<std::uint8_t>(value));
}

// The header has one width for the whole frame, so the first row sets it and a row of another
// length throws. An empty picture has width 0.
int widthOf(const Picture& picture)
{
    const std::size_t width = picture.empty() ? 0 : picture.front().size();
    for (const auto& row : picture) {
        if (row.size() != width)
            throw std::invalid_argument("picture rows differ in width");
    }
    return static_cast<int>(width);
}

// Header and row-offset table; each row's offset is patched in when the row is appended.
Bytes frameHead(std::uint32_t flags, int width, int height, int originX, int originY)
{
    Bytes out;
    putU32(out, flags);
    putU32(out, static_cast<std::uint32_t>(width));
    putU32(out, static_cast<std::uint32_t>(height));
    putU32(out, static_cast<std::uint32_t>(originX));
    putU32(out, static_cast<std::uint32_t>(originY));
    // The table must exist before rows are appended, because patchU32 overwrites bytes and cannot
    // add them. The five fields above have to fill BitmapFrameHeader::Size exactly, since
    // rowEntryOffset counts the table from there.
    out.resize(out.size() + static_cast<std::size_t>(height) * 4, 0);
    return out;
}

// Counts the pixel at the given index too, so the result is 1 to 127 and still fits a byte after
// the shift that makes room for the fill bit.
int equalRunAt(const std::vector<int>& row, std::size_t at)
{
    std::size_t end = at + 1;
    while (end < row.size() && row[end] == row[at] && end - at < MaxCodedCount)
        ++end;
    return static_cast<int>(end - at);
}

} // namespace

// The text "1.b~" becomes {1, -1, 11, 254}. Capitals and other characters throw; uneven rows pass
// here and are caught by widthOf when a frame is made.
Picture pictureFromText(const std::vector<std::string>& rows)
{
    Picture picture;
    for (const std::string& text : rows) {
        std::vector<int> row;
        for (const char c : text) {
            if (c == '.')
                row.push_back(Transparent);
            else if (c >= '0' && c <= '9')
                row.push_back(c - '0');
            else if (c >= 'a' && c <= 'z')
                row.push_back(c - 'a' + 10);
            else if (c == '~')
                row.push_back(254);
            else
                throw std::invalid_argument("unknown picture character");
        }
        picture.push_back(std::move(row));
    }
    return picture;
}

Bytes makeRawFrame(const Picture& picture, std::uint32_t flags, int originX, int originY)
{
    flags |= BitmapFrameHeader::RawRows;
    const int width = widthOf(picture);
    const int height = static_cast<int>(picture.size());
    const int bytesPerPixel = (flags & BitmapFrameHeader::Pixels16) ? 2 : 1;
    Bytes out = frameHead(flags, width, height, originX, originY);
    for (int y = 0; y < height; ++y) {
        // Raw entries count from the start of the frame. With a 20-byte header and two rows of
        // three 8-bit pixels, the table ends at 28, so the entries are 28 and 31.
        patchU32(out, rowEntryOffset(y), static_cast<std::uint32_t>(out.size()));
        for (const int value : picture[y])
            putPixel(out, value, bytesPerPixel);
    }
    return out;
}

// Repeats skip byte, code and pixels until the row is used up; an empty row gives no bytes. With
// fill runs and 8-bit pixels, {-1, -1, 5, 5, 5, 7} becomes 2, 7, 5, then 0, 2, 7: skip 2, fill 3
// (3 * 2 + 1), skip 0, copy 1 (1 * 2).
Bytes encodeRunLengthRow(const std::vector<int>& row, int bytesPerPixel, bool fillRuns)
{
    Bytes out;
    std::size_t at = 0;
    while (at < row.size()) {
        std::size_t skip = 0;
        while (at + skip < row.size() && row[at + skip] == Transparent)
            ++skip;
        // A skip of 300 is stored as 255, 0, 45. Exactly 255 still fits one byte and is not split.
        while (skip > MaxCount) {   // a full skip, then an empty run, then more skip
            out.push_back(MaxCount);
            out.push_back(0);
            skip -= MaxCount;
            at += MaxCount;
        }
        // Written even when it is 0, because each code is preceded by a skip byte.
        out.push_back(static_cast<std::uint8_t>(skip));
        at += skip;
        // Trailing transparent pixels end the row on the skip byte with no code after it: {7, -1}
        // without fill runs is 0, 1, 7, 1.
        if (at == row.size())
            break;

        // The skip loop has passed the transparent pixels, so a fill run is one of real pixels.
        // 300 equal ones come out as fills of 127, 127 and 46, with a zero skip between them.
        if (fillRuns && equalRunAt(row, at) >= FillFrom) {
            const int length = equalRunAt(row, at);
            out.push_back(static_cast<std::uint8_t>((length << 1) | 1));
            putPixel(out, row[at], bytesPerPixel);
            at += static_cast<std::size_t>(length);
            continue;
        }
        const std::size_t limit = fillRuns ? MaxCodedCount : MaxCount;
        std::size_t length = 0;
        // A copy run stops at a transparent pixel, at the limit or where a fill run could begin.
        // The first pixel has already failed the fill test, so at least one is taken and the outer
        // loop moves on.
        while (at + length < row.size() && row[at + length] != Transparent && length < limit &&
               !(fillRuns && length > 0 && equalRunAt(row, at + length) >= FillFrom))
            ++length;
        out.push_back(static_cast<std::uint8_t>(fillRuns ? length << 1 : length));
        for (std::size_t i = 0; i < length; ++i)
            putPixel(out, row[at + i], bytesPerPixel);
        at += length;
    }
    return out;
}

Bytes makeRunLengthFrame(const Picture& picture, std::uint32_t flags, int originX, int originY)
{
    // FillRuns stays in the flags and also picks the code form for the rows, so the header and the
    // coding agree.
    flags &= ~BitmapFrameHeader::RawRows;
    const int bytesPerPixel = (flags & BitmapFrameHeader::Pixels16) ? 2 : 1;
    std::vector<Bytes> rows;
    for (const auto& row : picture)
        rows.push_back(encodeRunLengthRow(row, bytesPerPixel, (flags & BitmapFrameHeader::FillRuns) != 0));
    return makeFrameFromRows(widthOf(picture), rows, flags, originX, originY);
}

// The rows are copied without being decoded, so for a readable frame the caller must give the
// width they cover and the FillRuns flag they were coded with.
Bytes makeFrameFromRows(int width, const std::vector<Bytes>& rows, std::uint32_t flags, int originX, int originY)
{
    const int height = static_cast<int>(rows.size());
    Bytes out = frameHead(flags & ~BitmapFrameHeader::RawRows, width, height, originX, originY);
    // With two rows, row 0's entry has 8 table bytes before the data and stores 8. If row 0 takes
    // 5 bytes, row 1 stores 4 + 5 = 9.
    for (int y = 0; y < height; ++y) {
        // Run-length row offsets count from the row's own table entry.
        patchU32(out, rowEntryOffset(y), static_cast<std::uint32_t>(out.size() - rowEntryOffset(y)));
        out.insert(out.end(), rows[y].begin(), rows[y].end());
    }
    return out;
}

Bytes makeBitmap(const std::vector<Bytes>& frames)
{
    BitmapFrameHeader first;
    if (!frames.empty())
        first.read(frames.front());
    const auto count = static_cast<std::uint32_t>(frames.size());
    Bytes out;
    putU16(out, static_cast<std::uint32_t>(first.width));
    out.push_back(0);   // mip levels
    out.push_back(0);
    putU16(out, static_cast<std::uint32_t>(first.height));
    out.push_back(0);   // flags
    out.push_back(0);
    putU16(out, count);
    putU16(out, 0);
    // Three frames give 2 << 24, or 0x02000000. The test for no frames keeps the unsigned count -
    // 1 from wrapping.
    putU32(out, count == 0 ? 0 : (count - 1) << 24);
    // The first frame follows the header and the whole table. Each entry's offset is the previous
    // one plus that frame's size, so the frames must be appended in the same order with no
    // padding.
    std::uint32_t offset = static_cast<std::uint32_t>(BitmapHeader::Size + BitmapHeader::FrameEntrySize * count);
    for (const Bytes& frame : frames) {
        putU32(out, offset);
        putU32(out, static_cast<std::uint32_t>(frame.size()));
        offset += static_cast<std::uint32_t>(frame.size());
    }
    for (const Bytes& frame : frames)
        out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// Overwrites four existing bytes, low byte first; at() throws std::out_of_range when the place is
// not there yet.
void patchU32(Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<win::PALETTEENTRY> makeTestPaletteEntries()
{
    std::vector<win::PALETTEENTRY> entries(256);
    for (int i = 0; i < 256; ++i) {
        // Entry 40 is red 40, green 215, blue 24 (280 cut to a byte) and flags 0. Red alone keeps
        // the entries distinct.
        entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i & 3)};
    }
    return entries;
}

Bytes makePaletteFile(const std::vector<win::PALETTEENTRY>& entries)
{
    Bytes out;
    for (const auto& e : entries) {
        out.push_back(e.peRed);
        out.push_back(e.peGreen);
        out.push_back(e.peBlue);
        out.push_back(e.peFlags);
    }
    return out;
}

Bytes makeRiffPaletteFile(const std::vector<win::PALETTEENTRY>& entries)
{
    const Bytes body = makePaletteFile(entries);
    Bytes out = {'R', 'I', 'F', 'F'};
    // A RIFF size leaves out the tag and the size field itself: 16 is "PAL ", "data", the chunk
    // size, and two 16-bit fields. For 256 entries that makes 1040 here and 1028 for the chunk,
    // which counts just the two fields and the entries.
    putU32(out, static_cast<std::uint32_t>(body.size() + 16));
    for (const char c : std::string("PAL data"))
        out.push_back(static_cast<std::uint8_t>(c));
    putU32(out, static_cast<std::uint32_t>(body.size() + 4));
    putU16(out, 0x300);
    putU16(out, static_cast<std::uint32_t>(entries.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes makeRgbPaletteFile(const std::vector<win::PALETTEENTRY>& entries)
{
    Bytes out;
    for (const auto& e : entries) {
        // Eight bits become six, so 255 turns into 63 and the low two bits are lost; a comparison
        // after reading back has to allow for that.
        out.push_back(static_cast<std::uint8_t>(e.peRed >> 2));
        out.push_back(static_cast<std::uint8_t>(e.peGreen >> 2));
        out.push_back(static_cast<std::uint8_t>(e.peBlue >> 2));
    }
    return out;
}

// Value 0 prints as '.', the character pictureFromText reads as Transparent, so a picture drawn on
// a canvas cleared to 0 can be compared with its own text. A drawn 0 looks the same as an
// untouched pixel.
std::vector<std::string> textOf(const Canvas& canvas)
{
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.height; ++y) {
        std::string row;
        for (int x = 0; x < canvas.width; ++x) {
            const int v = canvas.pixels[static_cast<std::size_t>(y) * canvas.pitch + x];
            if (v == 0)
                row += '.';
            else if (v <= 9)
                row += static_cast<char>('0' + v);
            else if (v <= 35)
                row += static_cast<char>('a' + v - 10);
            else if (v == 254)
                row += '~';
            else
                row += '?';
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string showRows(const std::vector<std::string>& rows)
{
    std::string out;
    for (const std::string& row : rows)
        out += "\n  " + row;
    return out;
}

std::uint16_t pixel16(const Canvas& canvas, int x, int y)
{
    std::uint16_t value;
    // The pitch counts pixels, so the whole index is doubled to get bytes. memcpy reads the value
    // without needing the byte buffer to be aligned for 16 bits.
    std::memcpy(&value, canvas.pixels + (static_cast<std::size_t>(y) * canvas.pitch + x) * 2, sizeof value);
    return value;
}

} // namespace testsupport
