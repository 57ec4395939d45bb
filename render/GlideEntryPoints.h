/*
 * One list of names drives everything here: it is expanded once into the pointer members and once,
 * in load, into the lookups, so the two cannot differ in name or order. A user calls load first,
 * checks the outcome, and then calls the card through the members as if they were plain functions.
 * Until load has run, and again after unload, the pointers are null and must not be called.
 */
#pragma once
// The program-wide table of the card library's 48 entry points, looked up by their export names in
// a fixed order. The lookup stops at the first missing name: what was found stays, the rest stay
// null, and complete() tells the back end whether it may call through the table at all.

#include "platform/gfx/Glide.h"

// Each row pairs a function declared in the Glide header with the decorated name it is exported
// under. The number after the @ is the size of the arguments in bytes, as 32-bit stdcall names
// have it: grSstWinOpen takes seven arguments of 4 bytes, hence @28. The name must match the
// export exactly, because one failed lookup ends the search and leaves all later rows null. A row
// added or removed here needs the same change in Count, and every row but the last needs its
// trailing backslash.
#define Q7_GLIDE_ENTRY_POINTS(X)                                                                                    \
    X(grSstQueryHardware, "_grSstQueryHardware@4")                                                                  \
    X(grSstQueryBoards, "_grSstQueryBoards@4")                                                                      \
    X(grGlideInit, "_grGlideInit@0")                                                                                \
    X(grGlideShutdown, "_grGlideShutdown@0")                                                                        \
    X(grSstSelect, "_grSstSelect@4")                                                                                \
    X(grSstWinOpen, "_grSstWinOpen@28")                                                                             \
    X(grSstWinClose, "_grSstWinClose@0")                                                                            \
    X(grSstControl, "_grSstControl@4")                                                                              \
    X(grChromakeyMode, "_grChromakeyMode@4")                                                                        \
    X(grChromakeyValue, "_grChromakeyValue@4")                                                                      \
    X(grAlphaBlendFunction, "_grAlphaBlendFunction@16")                                                             \
    X(grAlphaCombine, "_grAlphaCombine@20")                                                                         \
    X(grAlphaTestFunction, "_grAlphaTestFunction@4")                                                                \
    X(grAlphaTestReferenceValue, "_grAlphaTestReferenceValue@4")                                                    \
    X(grColorCombine, "_grColorCombine@20")                                                                         \
    X(grTexDownloadTable, "_grTexDownloadTable@12")                                                                 \
    X(grTexCombineFunction, "_grTexCombineFunction@8")                                                              \
    X(grTexClampMode, "_grTexClampMode@12")                                                                         \
    X(grTexFilterMode, "_grTexFilterMode@12")                                                                       \
    X(grTexDownloadTablePartial, "_grTexDownloadTablePartial@20")                                                   \
    X(grTexMipMapMode, "_grTexMipMapMode@12")                                                                       \
    X(grTexLodBiasValue, "_grTexLodBiasValue@8")                                                                    \
    X(grTexMinAddress, "_grTexMinAddress@4")                                                                        \
    X(grTexMaxAddress, "_grTexMaxAddress@4")                                                                        \
    X(grTexCalcMemRequired, "_grTexCalcMemRequired@16")                                                             \
    X(grTexTextureMemRequired, "_grTexTextureMemRequired@8")                                                        \
    X(grTexSource, "_grTexSource@16")                                                                               \
    X(grTexDownloadMipMap, "_grTexDownloadMipMap@16")                                                               \
    X(grGammaCorrectionValue, "_grGammaCorrectionValue@4")                                                          \
    X(grBufferSwap, "_grBufferSwap@4")                                                                              \
    X(grBufferClear, "_grBufferClear@12")                                                                           \
    X(grDepthBufferMode, "_grDepthBufferMode@4")                                                                    \
    X(grDepthMask, "_grDepthMask@4")                                                                                \
    X(grDepthBufferFunction, "_grDepthBufferFunction@4")                                                            \
    X(grLfbLock, "_grLfbLock@24")                                                                                   \
    X(grLfbUnlock, "_grLfbUnlock@8")                                                                                \
    X(grLfbReadRegion, "_grLfbReadRegion@28")                                                                       \
    X(grConstantColorValue, "_grConstantColorValue@4")                                                              \
    X(grDrawPoint, "_grDrawPoint@4")                                                                                \
    X(grDrawLine, "_grDrawLine@8")                                                                                  \
    X(grDrawPolygonVertexList, "_grDrawPolygonVertexList@8")                                                        \
    X(grDrawTriangle, "_grDrawTriangle@12")                                                                         \
    X(grSstIdle, "_grSstIdle@0")                                                                                    \
    X(grFogColorValue, "_grFogColorValue@4")                                                                        \
    X(grFogMode, "_grFogMode@4")                                                                                    \
    X(grFogTable, "_grFogTable@4")                                                                                  \
    X(grGlideGetState, "_grGlideGetState@4")                                                                        \
    X(grGlideSetState, "_grGlideSetState@4")

// All members have default values, so a freshly made object is the unloaded state; unload relies
// on this by assigning one over the table. A new member needs a default too, or it would not be
// reset properly.
struct GlideEntryPoints {
    // Must equal the number of rows in the list above. If the two differ, complete() stays false
    // even after every lookup has succeeded, and the rasterizer then refuses to start.
    static constexpr int Count = 48;

    // Looks the names up in table order; false at the first missing one. True at once when the
    // table is already loaded.
    bool load();
    // Forgets every address (the library is let go).
    void unload();
    // True when all 48 addresses were found.
    bool complete() const { return found == Count; }

    // Tells that a lookup was tried, not that it succeeded. It stays true after a failure, so use
    // complete() to learn whether the table can be used.
    bool loaded = false;
    // Counts the successful lookups in list order, so it is also the index of the first missing
    // row. With 10 found, the eleventh name is the one the library lacks.
    int found = 0;
// decltype takes the pointer's type from the declared function without using the function itself,
// so calls through the member are checked against the real signature.
#define Q7_GLIDE_POINTER(name, exportName) decltype(&gfx::glide::name) name = nullptr;
    Q7_GLIDE_ENTRY_POINTS(Q7_GLIDE_POINTER)
#undef Q7_GLIDE_POINTER
};

// The single table shared by its users; loading or unloading it affects them all.
extern GlideEntryPoints glideEntryPoints;
