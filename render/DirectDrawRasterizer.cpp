/*
 * Holds the pointer to the DirectX rasterizer in use and passes error reports and debug-page calls
 * on to it. It also adjusts the bucket picked by a material selection, and supplies two
 * enumeration callbacks that gather their results through an untyped pointer.
 */
#include "render/DirectDrawRasterizer.h"

#include "platform/win/MessageBox.h"
#include "render/DirectXResultText.h"

#include <cstdio>

namespace {

DirectDrawRasterizer* current = nullptr;

} // namespace

DirectDrawRasterizer::~DirectDrawRasterizer()
{
    // A rasterizer destroyed after another has taken its place must not clear the newer one's
    // pointer.
    if (current == this)
        current = nullptr;
}

void DirectDrawRasterizer::setMaterial(Material& material)
{
    // The base call comes first because the adjustment works on the bucket that is current after
    // the selection.
    Rasterizer::setMaterial(material);
    sharpenKeyedBucket();
}

void DirectDrawRasterizer::setMaterial2D(const Material& material)
{
    Rasterizer::setMaterial2D(material);
    sharpenKeyedBucket();
}

void DirectDrawRasterizer::sharpenKeyedBucket()
{
    MaterialBucket* bucket = currentBucket();
    if (bucket && !materialOverride() && !twoStage_ && bucket->texelFormat() == 1)
        bucket->flags |= MaterialBucket::SharpFilter;
}

void DirectDrawRasterizer::resultText(gfx::Result code)
{
    showDirectXResult(code);
}

DirectDrawRasterizer* currentDirectXRasterizer()
{
    return current;
}

void setCurrentDirectXRasterizer(DirectDrawRasterizer* rasterizer)
{
    current = rasterizer;
}

bool showDirectXResult(gfx::Result code)
{
    // The rasterizer is put to sleep before the text is looked up, so this happens even for a code
    // that shows no box.
    if (current)
        current->Sleep();
    const char* text = directXResultText(code);
    if (!text)
        return false;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    win::messageBox(nullptr, buffer, "DirectX Error!", win::MB_ICONERROR);
    return true;
}

void printDirectXDebugPage()
{
    if (current)
        current->printDebugPage();
}

void clearDirectXDebugPage()
{
    if (current)
        current->clearDebugPage();
}

bool deepestZBufferFormat(gfx::PixelFormat* offered, void* best)
{
    auto* kept = static_cast<gfx::PixelFormat*>(best);
    // The caller sets best->bitCount beforehand, as the first offer is already compared with it.
    // Starting from 0, offers of 16, 24 and 24 bits leave the first 24-bit format.
    if (offered && kept && offered->flags == gfx::kPfZBuffer && offered->bitCount > kept->bitCount)
        *kept = *offered;
    return true;
}

bool addDriverToList(const gfx::Guid*, const char* description, const char* driverName, void* list, void*)
{
    auto* names = static_cast<std::list<std::string>*>(list);
    if (names) {
        char text[512];
        std::snprintf(text, sizeof text, "%s (%s)", description ? description : "", driverName ? driverName : "");
        names->push_front(text);
    }
    return true;
}
