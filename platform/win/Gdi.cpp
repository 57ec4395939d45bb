/*
 * Keeps the pens, brushes and fonts that callers hold as opaque handles; it stores what was asked
 * for and draws nothing. A handle is an integer key cast to a pointer type. Pens and brushes share
 * one table and are told apart by Kind, fonts have a table of their own, and created objects of
 * all three take their keys from one counter. Stock pens and brushes are in the table from the
 * start, while a stock font is made at its first request. No lock guards the tables or the
 * counter, so calls from several threads must not overlap.
 */
#include "platform/win/Gdi.h"

#include <cstdint>
#include <unordered_map>

namespace win {
namespace gdi {

// Since pens and brushes share a table, this tag is what makes a look-up with the wrong sort of
// handle fail.
enum class Kind { Pen, Brush };

struct GdiObject {
    Kind kind;
    COLORREF colour;
    // remove reports success for these but leaves the entry in place.
    bool stock;
    bool null;   // NULL_PEN, NULL_BRUSH: draw nothing
};

// Stock objects have the handles 1 + their index; created objects count up from 0x1000.
std::unordered_map<std::uintptr_t, GdiObject>& objects()
{
    // Built on the first call, so it is ready even when used during static initialisation.
    static std::unordered_map<std::uintptr_t, GdiObject> table = {
        {1 + WHITE_BRUSH, {Kind::Brush, RGB(255, 255, 255), true, false}},
        {1 + LTGRAY_BRUSH, {Kind::Brush, RGB(192, 192, 192), true, false}},
        {1 + GRAY_BRUSH, {Kind::Brush, RGB(128, 128, 128), true, false}},
        {1 + DKGRAY_BRUSH, {Kind::Brush, RGB(64, 64, 64), true, false}},
        {1 + BLACK_BRUSH, {Kind::Brush, RGB(0, 0, 0), true, false}},
        {1 + NULL_BRUSH, {Kind::Brush, 0, true, true}},
        {1 + WHITE_PEN, {Kind::Pen, RGB(255, 255, 255), true, false}},
        {1 + BLACK_PEN, {Kind::Pen, RGB(0, 0, 0), true, false}},
        {1 + NULL_PEN, {Kind::Pen, 0, true, true}},
    };
    return table;
}

// Only counts up, so a deleted handle is not given out again to a newer object. Starting at 0x1000
// keeps created keys clear of the small stock ones.
std::uintptr_t nextHandle = 0x1000;

template <typename Handle>
Handle stock(int index, Kind kind)
{
    // The added 1 keeps index 0 from becoming a null handle.
    const auto key = static_cast<std::uintptr_t>(1 + index);
    const auto it = objects().find(key);
    // The kind test turns away a pen's index passed to getStockBrush, and the reverse.
    if (index < 0 || it == objects().end() || it->second.kind != kind)
        return nullptr;
    return reinterpret_cast<Handle>(key);
}

template <typename Handle>
Handle make(Kind kind, COLORREF colour)
{
    const std::uintptr_t key = nextHandle++;
    // Only the low 24 bits are kept: 0x02FF8040 is stored as 0x00FF8040.
    objects().emplace(key, GdiObject{kind, colour & 0xFFFFFF, false, false});
    return reinterpret_cast<Handle>(key);
}

BOOL remove(std::uintptr_t key, Kind kind)
{
    const auto it = objects().find(key);
    if (it == objects().end() || it->second.kind != kind)
        return FALSE;
    if (!it->second.stock)
        objects().erase(it);
    return TRUE;
}

bool colourOf(std::uintptr_t key, Kind kind, COLORREF* colour)
{
    const auto it = objects().find(key);
    // A null pen or brush fails like an unknown handle, and *colour is then left untouched.
    if (it == objects().end() || it->second.kind != kind || it->second.null)
        return false;
    if (colour)
        *colour = it->second.colour;
    return true;
}

} // namespace gdi

HBRUSH getStockBrush(int index) { return gdi::stock<HBRUSH>(index, gdi::Kind::Brush); }
HPEN getStockPen(int index) { return gdi::stock<HPEN>(index, gdi::Kind::Pen); }

// Style and width are dropped; only the colour can be asked for later.
HPEN createPen(int, int, COLORREF colour) { return gdi::make<HPEN>(gdi::Kind::Pen, colour); }
HBRUSH createSolidBrush(COLORREF colour) { return gdi::make<HBRUSH>(gdi::Kind::Brush, colour); }

namespace gdi {

std::unordered_map<std::uintptr_t, FontRequest>& fonts()
{
    static std::unordered_map<std::uintptr_t, FontRequest> table;
    return table;
}

} // namespace gdi

HFONT createFont(int height, int width, int, int, int weight, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                 DWORD pitchAndFamily, const char* face)
{
    const std::uintptr_t key = gdi::nextHandle++;
    // A std::string cannot be built from a null pointer, so a missing face becomes an empty name.
    gdi::fonts().emplace(key, FontRequest{height, width, weight, pitchAndFamily, face ? face : ""});
    return reinterpret_cast<HFONT>(key);
}

namespace gdi {

// Stock index to the handle made for it; the font itself lives in fonts() like any other.
std::unordered_map<int, HFONT>& stockFonts()
{
    static std::unordered_map<int, HFONT> table;
    return table;
}

bool isStockFont(HFONT font)
{
    for (const auto& [index, stockFont] : stockFonts())
        if (stockFont == font)
            return true;
    return false;
}

} // namespace gdi

BOOL deleteObject(HFONT font)
{
    // Must come before the erase: otherwise stockFonts would go on handing out a handle that
    // getFontRequest no longer knows.
    if (gdi::isStockFont(font))
        return TRUE;
    return gdi::fonts().erase(reinterpret_cast<std::uintptr_t>(font)) ? TRUE : FALSE;
}

HFONT getStockFont(int index)
{
    struct StockFont {
        int index;
        int height;
        int weight;
        DWORD pitchAndFamily;
        const char* face;
    };
    static constexpr StockFont table[] = {
        {ANSI_FIXED_FONT, 13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"},
        {ANSI_VAR_FONT, 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"},
        {SYSTEM_FONT, 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"},
        {DEFAULT_GUI_FONT, 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"},
    };
    // Repeated requests get the same handle. The first one for SYSTEM_FONT makes a font of height
    // 16 and weight 700, and later ones find it here.
    auto found = gdi::stockFonts().find(index);
    if (found != gdi::stockFonts().end())
        return found->second;
    for (const StockFont& f : table)
        if (f.index == index) {
            const HFONT font = createFont(f.height, 0, 0, 0, f.weight, 0, 0, 0, 0, 0, 0, 0, f.pitchAndFamily, f.face);
            gdi::stockFonts().emplace(index, font);
            return font;
        }
    return nullptr;
}

bool getFontRequest(HFONT font, FontRequest* request)
{
    const auto it = gdi::fonts().find(reinterpret_cast<std::uintptr_t>(font));
    if (it == gdi::fonts().end())
        return false;
    if (request)
        *request = it->second;
    // A null request makes this a plain test of whether the font is live.
    return true;
}

BOOL deleteObject(HPEN pen) { return gdi::remove(reinterpret_cast<std::uintptr_t>(pen), gdi::Kind::Pen); }
BOOL deleteObject(HBRUSH brush) { return gdi::remove(reinterpret_cast<std::uintptr_t>(brush), gdi::Kind::Brush); }

bool getPenColour(HPEN pen, COLORREF* colour)
{
    return gdi::colourOf(reinterpret_cast<std::uintptr_t>(pen), gdi::Kind::Pen, colour);
}

bool getBrushColour(HBRUSH brush, COLORREF* colour)
{
    return gdi::colourOf(reinterpret_cast<std::uintptr_t>(brush), gdi::Kind::Brush, colour);
}

} // namespace win
