#include "tools/GumpArt.h"

#include "core/FlexFile.h"
#include "tools/BitmapWriter.h"
#include "tools/HudArt.h"
#include "tools/BookArt.h"
#include "tools/PanelArt.h"

namespace {

constexpr const char* bitmapArchives[] = {"bitmapsh.flx", "bitmap16.flx", "bitmapC.flx"};
constexpr int bitmapArchiveEntries = 8000;

// Palette indices of the glyphs: plain text and the highlighted choice.
constexpr std::uint8_t textColour = 255;
constexpr std::uint8_t highlightColour = 168;
// The buttons' face (the interface fill colour) and its outline.
constexpr int buttonFace = 162;
constexpr std::uint8_t buttonOutline = 0;

// A button picture: an outline around a face lit on its top-left edges and shaded on its
// bottom-right ones, the other way round while pressed.
RawFrame buttonFrame(int width, int height, bool pressed)
{
    RawFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<std::size_t>(width) * height, static_cast<std::uint8_t>(buttonFace));
    const auto light = static_cast<std::uint8_t>(pressed ? buttonFace + 2 : buttonFace - 2);
    const auto dark = static_cast<std::uint8_t>(pressed ? buttonFace - 2 : buttonFace + 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t& pixel = frame.pixels[static_cast<std::size_t>(y) * width + x];
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                pixel = buttonOutline;
            else if (x == 1 || y == 1)
                pixel = light;
            else if (x == width - 2 || y == height - 2)
                pixel = dark;
        }
    }
    return frame;
}

} // namespace

std::vector<GumpFontSpec> GumpArt::fontSpecs()
{
    return {
        {611, "DejaVuSans.ttf", 12, 6, textColour},
        {544, "DejaVuSans-Bold.ttf", 12, 6, highlightColour},
        {604, "DejaVuSerif.ttf", 14, 1, textColour},
        // The books' running text: its ascent stays within the 13 pixels the delete button's
        // label is given above its baseline.
        {605, "DejaVuSerif.ttf", 14, 1, textColour},
        // The page labels, the merchant rows and the message box: 14 pixels a line, narrow enough
        // that a question of the box takes two lines of its 128 pixels.
        {606, "DejaVuSerif.ttf", 11, 1, textColour},
        {514, "DejaVuSans.ttf", 10, 0, textColour},
        {515, "DejaVuSans-Bold.ttf", 10, 0, textColour},
        {609, "DejaVuSerif-Bold.ttf", 14, 1, textColour},
        {610, "DejaVuSerif-Bold.ttf", 16, 1, textColour},
        // The drop capitals of the book titles (fonts 17 and 18).
        {607, "DejaVuSerif-Bold.ttf", 48, 1, textColour},
        {608, "DejaVuSerif-Bold.ttf", 48, 1, textColour},
    };
}

std::vector<std::uint8_t> GumpArt::interfaceBitmap()
{
    return BitmapWriter::write({buttonFrame(64, 20, false), buttonFrame(64, 20, true), buttonFrame(20, 20, false),
                                buttonFrame(20, 20, true)});
}

bool GumpArt::storeBitmap(const std::string& gameFolder, int entry, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    for (const char* name : bitmapArchives) {
        const std::string path = gameFolder + "/static/" + name;
        FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, bitmapArchiveEntries, 1);
        if (!archive.isOpen() || entry >= archive.getEntryCount()) {
            error = "cannot open " + path;
            return false;
        }
        const auto size = static_cast<std::int32_t>(bytes.size());
        if (archive.writeEntry(entry, bytes.data(), size, AllocBestFit) != size) {
            error = "cannot write entry " + std::to_string(entry) + " of " + path;
            return false;
        }
        archive.close();
    }
    return true;
}

bool GumpArt::write(const std::string& gameFolder, const std::string& fontFolder, std::string& error)
{
    for (const GumpFontSpec& spec : fontSpecs()) {
        const std::vector<std::uint8_t> shape = GumpFontRenderer::render(spec, fontFolder, error);
        if (shape.empty() || !storeBitmap(gameFolder, spec.bitmap, shape, error))
            return false;
    }
    for (const auto& [number, bytes] : PanelArt::bitmaps())
        if (!storeBitmap(gameFolder, number, bytes, error))
            return false;
    for (const auto& [number, bytes] : HudArt::bitmaps())
        if (!storeBitmap(gameFolder, number, bytes, error))
            return false;
    for (const auto& [number, bytes] : BookArt::bitmaps())
        if (!storeBitmap(gameFolder, number, bytes, error))
            return false;
    return storeBitmap(gameFolder, InterfaceBitmap, interfaceBitmap(), error);
}
