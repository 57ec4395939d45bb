#pragma once
// The Glide 2 device: one board with one to three texture units (TMUs) of simulated texture
// memory, drawing into an off-screen framebuffer pair (two colour buffers and one depth buffer)
// over the layer's OpenGL context. Only what the Glide back end uses acts; everything else is kept.
// Texture memory is plain bytes per TMU: a download writes a mip chain at an address and drops
// every decoded texture whose range it overlaps; a source decodes the bytes at its address.
// The entry points are found by their export names through procAddress, in place of a library
// loaded by name. Main thread only.

#include <cstdint>

namespace gfx::glide {

// The Glide vertex with two texture units: 15 floats.
struct GrTmuVertex {
    float sow = 0, tow = 0, oow = 0;
};
struct GrVertex {
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0;
    float ooz = 0, a = 0, oow = 0;
    GrTmuVertex tmuvtx[2];
};
static_assert(sizeof(GrVertex) == 60);

// Texture description: levels of detail (0: 256 texels on the long side .. 8: 1), aspect (0: eight
// times wider, 3 square, 6 eight times taller), format, texels (levels largest first).
struct GrTexInfo {
    std::int32_t smallLod = 0;
    std::int32_t largeLod = 0;
    std::int32_t aspectRatio = 3;
    std::int32_t format = 0;
    void* data = nullptr;
};

struct GrTmuConfig {
    std::int32_t tmuRev = 1;
    std::int32_t tmuRam = 4; // MB
};
struct GrHwConfiguration {
    std::int32_t numSst = 0;
    std::int32_t fbRam = 4;
    std::int32_t nTexelfx = 1;
    GrTmuConfig tmuConfig[3];
};

struct GrLfbInfo {
    std::int32_t size = sizeof(GrLfbInfo);
    void* lfbPtr = nullptr;
    std::uint32_t strideInBytes = 0;
    std::int32_t writeMode = 0;
    std::int32_t origin = 0;
};

// The state block of grGlideGetState / grGlideSetState.
struct GrState {
    std::uint32_t words[64] = {};
};

// Texture formats.
enum : std::int32_t {
    kTexAlpha8 = 2,
    kTexAlphaIntensity44 = 4,
    kTexPalette8 = 5,
    kTexRgb565 = 10,
    kTexArgb1555 = 11,
    kTexArgb4444 = 12,
    kTexAlphaIntensity88 = 13,
};
// grLfbReadRegion / grLfbLock buffers.
enum : std::int32_t { kBufferFront = 0, kBufferBack = 1, kBufferAux = 2 };
enum : std::int32_t { kLfbReadOnly = 0, kLfbWriteOnly = 1 };
// Fog modes.
enum : std::int32_t { kFogDisable = 0, kFogWithTable = 2, kFogAdd2 = 0x200 };

// What the simulated board offers; tests change it before grSstQueryBoards.
struct Hardware {
    int boards = 1;
    int tmuCount = 1;                          // 1 to 3
    std::uint32_t tmuMemory = 4u * 1024 * 1024; // bytes per TMU
    const char* missingExport = nullptr;       // this export name is not found
    bool failWinOpen = false;

    void reset() { *this = Hardware{}; }
};
Hardware& hardware();

using GrProc = void (*)();
// The entry point exported under the (decorated) name, or null.
GrProc procAddress(const char* exportName);

// The screen size of a resolution code; false for an unknown code.
bool resolutionSize(int code, int& width, int& height);

int grSstQueryHardware(GrHwConfiguration* config);
int grSstQueryBoards(GrHwConfiguration* config);
void grGlideInit();
void grGlideShutdown();
void grSstSelect(int board);
int grSstWinOpen(std::uintptr_t window, int resolution, int refresh, int colourFormat, int origin, int colourBuffers,
                 int auxBuffers);
void grSstWinClose();
int grSstControl(std::uint32_t code);
void grChromakeyMode(int mode);
void grChromakeyValue(std::uint32_t colour);
void grAlphaBlendFunction(int rgbSource, int rgbDest, int alphaSource, int alphaDest);
void grAlphaCombine(int function, int factor, int local, int other, int invert);
void grAlphaTestFunction(int function);
void grAlphaTestReferenceValue(std::uint8_t value);
void grColorCombine(int function, int factor, int local, int other, int invert);
void grTexDownloadTable(int tmu, int type, const void* data);
void grTexCombineFunction(int tmu, int function);
void grTexClampMode(int tmu, int sClamp, int tClamp);
void grTexFilterMode(int tmu, int minFilter, int magFilter);
void grTexDownloadTablePartial(int tmu, int type, const void* data, int start, int end);
void grTexMipMapMode(int tmu, int mode, int lodBlend);
void grTexLodBiasValue(int tmu, float bias);
std::uint32_t grTexMinAddress(int tmu);
std::uint32_t grTexMaxAddress(int tmu);
std::uint32_t grTexCalcMemRequired(int smallLod, int largeLod, int aspect, int format);
std::uint32_t grTexTextureMemRequired(std::uint32_t evenOdd, const GrTexInfo* info);
void grTexSource(int tmu, std::uint32_t address, std::uint32_t evenOdd, const GrTexInfo* info);
void grTexDownloadMipMap(int tmu, std::uint32_t address, std::uint32_t evenOdd, const GrTexInfo* info);
void grGammaCorrectionValue(float gamma);
void grBufferSwap(int interval);
void grBufferClear(std::uint32_t colour, std::uint8_t alpha, std::uint16_t depth);
void grDepthBufferMode(int mode);
void grDepthMask(int on);
void grDepthBufferFunction(int function);
int grLfbLock(int type, int buffer, int writeMode, int origin, int pixelPipeline, GrLfbInfo* info);
int grLfbUnlock(int type, int buffer);
int grLfbReadRegion(int buffer, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                    std::uint32_t stride, void* destination);
void grConstantColorValue(std::uint32_t colour);
void grDrawPoint(const GrVertex* a);
void grDrawLine(const GrVertex* a, const GrVertex* b);
void grDrawPolygonVertexList(int count, const GrVertex* vertices);
void grDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c);
void grSstIdle();
void grFogColorValue(std::uint32_t colour);
void grFogMode(int mode);
void grFogTable(const std::uint8_t* table);
void grGlideGetState(GrState* state);
void grGlideSetState(const GrState* state);

// For tests: the gamma last set and the window's screen size (0 when closed).
float currentGamma();
bool windowOpen();
// The frame the last swap showed, after the display's gamma ramp: 0x00RRGGBB per pixel, rows top
// to bottom. False when nothing was shown since the window opened or the region is off screen.
bool readShownRegion(int x, int y, int width, int height, std::uint32_t* pixels);

} // namespace gfx::glide
