#include "platform/win/detail/DialogFonts.h"

#include <cctype>
#include <string>

#include <imgui.h>

#include "platform/win/Gdi.h"

namespace win::detail {
namespace {

constexpr unsigned char fixedFace[95][8] = {
#include "DialogFont8x8.inc"
};
constexpr unsigned char blank[8] = {};

ImFont* fixed8x8 = nullptr;

bool namesFixedFace(const std::string& face)
{
    std::string lower;
    for (char c : face)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (const char* name : {"courier", "courier new", "terminal", "fixedsys", "lucida console"})
        if (lower == name)
            return true;
    return false;
}

} // namespace

const unsigned char* fixedGlyph(int character)
{
    return character >= 32 && character < 127 ? fixedFace[character - 32] : blank;
}

void addDialogFonts()
{
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.AddFontDefault();
    ImFontConfig config;
    config.SizePixels = 8.0f;
    fixed8x8 = atlas.AddFontDefault(&config);
    int rects[95];
    for (int c = 32; c < 127; ++c)
        rects[c - 32] = atlas.AddCustomRectFontGlyph(fixed8x8, static_cast<ImWchar>(c), 8, 8, 8.0f);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    for (int c = 32; c < 127; ++c) {
        const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(rects[c - 32]);
        const unsigned char* rows = fixedGlyph(c);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                unsigned char* p = pixels + (static_cast<std::size_t>(rect->Y + y) * width + rect->X + x) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = (rows[y] & (0x80 >> x)) ? 255 : 0;
            }
    }
}

ImFont* dialogFont(HFONT font)
{
    FontRequest request;
    if (!font || !getFontRequest(font, &request))
        return nullptr;
    const bool fixedPitch = namesFixedFace(request.face) || (request.pitchAndFamily & 3) == FIXED_PITCH;
    const int height = request.height < 0 ? -request.height : request.height;
    return fixedPitch && height > 0 && height <= 10 ? fixed8x8 : nullptr;
}

} // namespace win::detail
