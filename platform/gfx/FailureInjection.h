#pragma once
// Failures the tests can ask the device layer for. Everything is off after reset(); a count says
// how many of the next calls fail. Main thread only, like the layer.

#include "platform/gfx/GfxTypes.h"

#include <vector>

namespace gfx {

class Surface;

struct FailureInjection {
    bool failDirectDrawCreate = false;    // directDrawCreate and directDrawCreateEx answer kNoDirectDrawHardware
    bool failDirectDrawCreateEx = false;  // only directDrawCreateEx does (a runtime of the older generation)
    int failDirectDrawCreates = 0;        // next creations through either function that fail
    bool failQueryDirect3D = false;
    bool failCooperativeLevel = false;
    bool failDisplayMode = false;
    bool failPaletteEntries = false;
    int failHardwareDevice = 0;           // next hardware device creations that fail
    int failSoftwareDevice = 0;
    int failSurfaceCreate = 0;            // next surface creations that fail (out of video memory)
    int failZSurfaceCreate = 0;           // next Z-buffer surface creations that fail
    int pendingFlips = 0;                 // next flips and locks without waiting: still drawing
    bool noZFormats = false;              // the device offers no Z-buffer formats
    std::vector<std::uint32_t> zDepths{16, 24, 32};
    std::vector<PixelFormat> rejectedFormats; // texture formats the device refuses
    bool acceptOnly4444 = false;          // textures only in ARGB 4-4-4-4 (and Z, display)
    bool noWBuffer = false;
    bool noGuardBand = false;
    bool noHardwareTextures = false;
    std::uint32_t failRenderState = 0;    // this render state number cannot be set
    int failStateBlockEnd = 0;            // next state-block recordings that cannot be finished
    Result validateResult = kOk;
    std::uint32_t validatePasses = 1;
    int failDraw = 0;                     // next draw calls that fail
    int failClear = 0;
    int failBeginScene = 0;
    int failViewport = 0;                 // next viewport object creations that fail

    void reset() { *this = FailureInjection{}; }
    // True, and one fewer left, while counted creation failures remain.
    bool countedCreateFailure()
    {
        if (failDirectDrawCreates <= 0)
            return false;
        --failDirectDrawCreates;
        return true;
    }
};

// The first call also reads Q7_GFX_FAIL, a comma-separated list of failures a whole-program test
// asks for: "DirectDrawCreate", "DirectDrawCreateEx", "DirectDrawCreate:<n>" (the next n creations).
FailureInjection& failureInjection();

// Marks a surface (its whole chain) lost: its texels are gone until restore and reload.
void loseSurface(Surface* surface);

} // namespace gfx
