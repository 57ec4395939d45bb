/*
 * Builds one font atlas on first use and picks from it the face and pixel size for a font handle.
 * faces() queues the fonts, has the atlas rasterised, then paints the fixed 8 x 8 glyphs into the
 * finished pixels. dialogFace() gets a family from familyOf(), takes the nearest loaded height and
 * returns the requested height beside it, so that drawing scales the face. getTextExtentOf()
 * measures with that same choice.
 */
#include "platform/win/detail/DialogFonts.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include <imgui.h>

#include "platform/win/Gdi.h"
#include "platform/win/Timer.h"

namespace win::detail {
namespace {

constexpr unsigned char fixedFace[95][8] = {
#include "DialogFont8x8.inc"
};
constexpr unsigned char blank[8] = {};

enum Family { Sans, Serif, Mono, FamilyCount };
constexpr const char* fontFiles[FamilyCount][2] = {
    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
    {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"},
    {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"},
};
// Pixel heights each face is rendered at; other heights scale the nearest.
constexpr int faceSizes[] = {10, 13, 16, 20};
constexpr int sizeCount = static_cast<int>(sizeof faceSizes / sizeof faceSizes[0]);

struct Faces {
    ImFontAtlas atlas;
    ImFont* fixed8x8 = nullptr;
    ImFont* faces[FamilyCount][2][sizeCount] = {};
};

std::string lower(const std::string& text)
{
    std::string out;
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast.
    for (char c : text)
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

bool oneOf(const std::string& face, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (face == name)
            return true;
    return false;
}

// The folder of the system's font files (Q7_FONT_FOLDER overrides the built-in one).
std::string fontFolder()
{
    const char* given = std::getenv("Q7_FONT_FOLDER");
    // A variable set to nothing counts as unset.
    return given && *given ? given : Q7_SYSTEM_FONT_FOLDER;
}

bool readable(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Faces& faces()
{
    // The initialiser runs once, even if threads race to it, and the object is not deleted, so the
    // font pointers handed out stay valid.
    static Faces* built = [] {
        auto* f = new Faces;
        ImFontAtlas& atlas = f->atlas;
        // ImGui falls back on the first font of an atlas, so this one must stay ahead of the
        // others.
        atlas.AddFontDefault();
        ImFontConfig config;
        config.SizePixels = 8.0f;
        f->fixed8x8 = atlas.AddFontDefault(&config);
        int rects[95];
        // Space has to be reserved before the atlas is packed; the indices are kept because the
        // positions are known only afterwards.
        for (int c = 32; c < 127; ++c)
            rects[c - 32] = atlas.AddCustomRectFontGlyph(f->fixed8x8, static_cast<ImWchar>(c), 8, 8, 8.0f);
        // ImGui keeps this pointer until the atlas is built, so the array must outlive the loop
        // below.
        static const ImWchar ascii[] = {0x20, 0x7E, 0};
        const std::string folder = fontFolder();
        for (int family = 0; family < FamilyCount; ++family)
            for (int bold = 0; bold < 2; ++bold) {
                const std::string path = folder + "/" + fontFiles[family][bold];
                // The faces of a missing file stay null, which dialogFace() turns into the default
                // face.
                if (!readable(path))
                    continue;
                for (int s = 0; s < sizeCount; ++s) {
                    ImFontConfig ttf;
                    ttf.OversampleH = 1;
                    ttf.OversampleV = 1;
                    ttf.PixelSnapH = true;
                    f->faces[family][bold][s] =
                        atlas.AddFontFromFileTTF(path.c_str(), static_cast<float>(faceSizes[s]), &ttf, ascii);
                }
            }
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        // Packs and rasterises the atlas. The pixels belong to it, so what is painted below is
        // also what a later call returns for upload.
        atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
        for (int c = 32; c < 127; ++c) {
            const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(rects[c - 32]);
            const unsigned char* rows = fixedGlyph(c);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // Four bytes per pixel: in an atlas 512 wide, a rectangle at X 16, Y 2 has its
                    // pixel x 3, y 1 at byte (3 * 512 + 16 + 3) * 4 = 6220.
                    unsigned char* p = pixels + (static_cast<std::size_t>(rect->Y + y) * width + rect->X + x) * 4;
                    p[0] = p[1] = p[2] = 255;
                    // Only alpha carries the shape, so the text colour can tint the white. Column
                    // 2 tests 0x80 >> 2 = 0x20.
                    p[3] = (rows[y] & (0x80 >> x)) ? 255 : 0;
                }
        }
        return f;
    }();
    return *built;
}

Family familyOf(const FontRequest& request)
{
    const std::string face = lower(request.face);
    if (oneOf(face, {"courier", "courier new", "terminal", "fixedsys", "lucida console", "monospace"}))
        return Mono;
    if (oneOf(face, {"times", "times new roman", "ms serif", "georgia", "serif"}))
        return Serif;
    if (oneOf(face, {"ms sans serif", "arial", "helvetica", "tahoma", "verdana", "system", "ms shell dlg", "sans"}))
        return Sans;
    // An unknown face: its pitch and family bits.
    if ((request.pitchAndFamily & 3) == FIXED_PITCH || (request.pitchAndFamily & 0xF0) == 0x30)
        return Mono;
    // A value of 0x12 gives Serif and 0x22 gives Sans.
    return (request.pitchAndFamily & 0xF0) == 0x10 ? Serif : Sans;
}

} // namespace

ImFontAtlas& dialogFontAtlas() { return faces().atlas; }

const unsigned char* fixedGlyph(int character)
{
    return character >= 32 && character < 127 ? fixedFace[character - 32] : blank;
}

DialogFace dialogFace(HFONT font)
{
    FontRequest request;
    if (!font || !getFontRequest(font, &request))
        return {};
    Faces& f = faces();
    const Family family = familyOf(request);
    // The sign is dropped, so -11 and 11 ask for the same size.
    const int height = request.height == 0 ? 13 : std::abs(request.height);
    // The 8 x 8 face is drawn at its own size whatever was asked: a height of 6 still gives 8.
    if (family == Mono && height <= 10)
        return {f.fixed8x8, 8.0f};
    int nearest = 0;
    // The strict comparison keeps the smaller size on a tie: 18 is 2 away from both 16 and 20 and
    // takes 16.
    for (int s = 1; s < sizeCount; ++s)
        if (std::abs(faceSizes[s] - height) < std::abs(faceSizes[nearest] - height))
            nearest = s;
    ImFont* chosen = f.faces[family][request.weight >= 600 ? 1 : 0][nearest];
    if (!chosen)
        return {};
    return {chosen, static_cast<float>(height)};
}

} // namespace win::detail

namespace win {

SIZE getTextExtentOf(HFONT font, const char* text)
{
    const detail::DialogFace face = detail::dialogFace(font);
    if (!face.font)
        return getTextExtent(text);
    // The huge width limit and the wrap width of 0 leave lines uncut and unwrapped.
    const ImVec2 size = face.font->CalcTextSizeA(face.size, 1e9f, 0.0f, text ? text : "");
    // Rounded up so that the text fits in the result: 40.2 becomes 41.
    return SIZE{static_cast<LONG>(std::ceil(size.x)), static_cast<LONG>(std::ceil(size.y))};
}

} // namespace win
