#pragma once
// Finds which generation of the DirectX interfaces a machine offers, by its system version and,
// on early systems, by trying the interfaces one after the other. Each step is asked of the
// machine through DirectXVersionSteps; failures are written to the debugger output.

#include <cstdint>

class DirectXVersionSteps {
public:
    virtual ~DirectXVersionSteps() = default;
    // Platform 1 the consumer line, 2 the NT line; false when the version cannot be read.
    virtual bool systemVersion(int& platform, int& major, int& build) = 0;
    virtual bool loadInputLibrary() = 0;   // "DINPUT.DLL"
    virtual bool findInputCreate() = 0;    // its "DirectInputCreateA"
    virtual bool loadDrawLibrary() = 0;    // "DDRAW.DLL"
    virtual bool createDraw() = 0;
    virtual bool queryDraw2() = 0;
    virtual bool setNormalCooperativeLevel() = 0;
    virtual bool createPrimarySurface() = 0;
    virtual bool querySurface3() = 0;
    virtual void debugOutput(const char* text) = 0;
};

struct DirectXVersion {
    std::uint32_t version = 0; // 0x100 .. 0x501
    int platform = 0;
};

DirectXVersion probeDirectXVersion(DirectXVersionSteps& steps);
