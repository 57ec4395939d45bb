/*
 * Resolves Glide entry points by exported name: a constant table pairs decorated names with the
 * addresses of this namespace's functions, and the lookup walks it from the top. Before the walk
 * it asks the simulated hardware whether one name is to be hidden, so a test can make a single
 * export vanish and the caller gets the same null as for an unknown name. Nothing is cached, so a
 * changed setting counts from the next lookup.
 */
#include "platform/gfx/Glide.h"

#include <cstring>

namespace gfx::glide {
namespace {

struct Export {
    const char* name;
    GrProc proc;
};

// Erases the signature so that unlike functions fit one table. The caller has to cast the result
// back to the exact signature before calling it.
template <typename F> GrProc asProc(F f)
{
    return reinterpret_cast<GrProc>(f);
}

// The number after @ is the argument size in bytes under 32-bit stdcall: grLfbLock takes six
// 4-byte arguments, hence @24. Here it is just part of the string.
const Export kExports[] = {
    {"_grSstQueryHardware@4", asProc(&grSstQueryHardware)},
    {"_grSstQueryBoards@4", asProc(&grSstQueryBoards)},
    {"_grGlideInit@0", asProc(&grGlideInit)},
    {"_grGlideShutdown@0", asProc(&grGlideShutdown)},
    {"_grSstSelect@4", asProc(&grSstSelect)},
    {"_grSstWinOpen@28", asProc(&grSstWinOpen)},
    {"_grSstWinClose@0", asProc(&grSstWinClose)},
    {"_grSstControl@4", asProc(&grSstControl)},
    {"_grChromakeyMode@4", asProc(&grChromakeyMode)},
    {"_grChromakeyValue@4", asProc(&grChromakeyValue)},
    {"_grAlphaBlendFunction@16", asProc(&grAlphaBlendFunction)},
    {"_grAlphaCombine@20", asProc(&grAlphaCombine)},
    {"_grAlphaTestFunction@4", asProc(&grAlphaTestFunction)},
    {"_grAlphaTestReferenceValue@4", asProc(&grAlphaTestReferenceValue)},
    {"_grColorCombine@20", asProc(&grColorCombine)},
    {"_grTexDownloadTable@12", asProc(&grTexDownloadTable)},
    {"_grTexCombineFunction@8", asProc(&grTexCombineFunction)},
    {"_grTexClampMode@12", asProc(&grTexClampMode)},
    {"_grTexFilterMode@12", asProc(&grTexFilterMode)},
    {"_grTexDownloadTablePartial@20", asProc(&grTexDownloadTablePartial)},
    {"_grTexMipMapMode@12", asProc(&grTexMipMapMode)},
    {"_grTexLodBiasValue@8", asProc(&grTexLodBiasValue)},
    {"_grTexMinAddress@4", asProc(&grTexMinAddress)},
    {"_grTexMaxAddress@4", asProc(&grTexMaxAddress)},
    {"_grTexCalcMemRequired@16", asProc(&grTexCalcMemRequired)},
    {"_grTexTextureMemRequired@8", asProc(&grTexTextureMemRequired)},
    {"_grTexSource@16", asProc(&grTexSource)},
    {"_grTexDownloadMipMap@16", asProc(&grTexDownloadMipMap)},
    {"_grGammaCorrectionValue@4", asProc(&grGammaCorrectionValue)},
    {"_grBufferSwap@4", asProc(&grBufferSwap)},
    {"_grBufferClear@12", asProc(&grBufferClear)},
    {"_grDepthBufferMode@4", asProc(&grDepthBufferMode)},
    {"_grDepthMask@4", asProc(&grDepthMask)},
    {"_grDepthBufferFunction@4", asProc(&grDepthBufferFunction)},
    {"_grLfbLock@24", asProc(&grLfbLock)},
    {"_grLfbUnlock@8", asProc(&grLfbUnlock)},
    {"_grLfbReadRegion@28", asProc(&grLfbReadRegion)},
    {"_grConstantColorValue@4", asProc(&grConstantColorValue)},
    {"_grDrawPoint@4", asProc(&grDrawPoint)},
    {"_grDrawLine@8", asProc(&grDrawLine)},
    {"_grDrawPolygonVertexList@8", asProc(&grDrawPolygonVertexList)},
    {"_grDrawTriangle@12", asProc(&grDrawTriangle)},
    {"_grSstIdle@0", asProc(&grSstIdle)},
    {"_grFogColorValue@4", asProc(&grFogColorValue)},
    {"_grFogMode@4", asProc(&grFogMode)},
    {"_grFogTable@4", asProc(&grFogTable)},
    {"_grGlideGetState@4", asProc(&grGlideGetState)},
    {"_grGlideSetState@4", asProc(&grGlideSetState)},
};

} // namespace

// Whole names are compared, case included, so grGlideInit without its underscore and @0 yields
// null.
GrProc procAddress(const char* exportName)
{
    if (!exportName)
        return nullptr;
    const char* missing = hardware().missingExport;
    // Compared by content, not by pointer, so the test may pass its own copy of the name.
    if (missing && std::strcmp(missing, exportName) == 0)
        return nullptr;
    for (const Export& e : kExports)
        if (std::strcmp(e.name, exportName) == 0)
            return e.proc;
    return nullptr;
}

} // namespace gfx::glide
