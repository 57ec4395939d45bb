#include "render/FogTable.h"

FogTable::~FogTable() = default;

void FogTable::setFogColour(std::uint32_t colour)
{
    colour_ = colour;
    uploadFog(true, false);
}

void FogTable::setFogLinear(float, float) {}

void FogTable::setFogExp(float) {}

void FogTable::setFogExp2(float) {}

void FogTable::setFogExp3(float) {}

void FogTable::enableFog(bool) {}

void FogTable::disableFog() {}

void FogTable::uploadFog(bool, bool) {}

void FogTable::setFogMode(int) {}

void FogTable::stepFogDensity() {}

int FogTable::getFogValue(float) { return 0; }

void FogTable::suspendFog() { suspended_ = true; }

void FogTable::resumeFog() { suspended_ = false; }

void FogTable::DensityRamp::step()
{
    if (density < 0.000001) {
        density = 0.000001;
        rising = true;
    } else if (density > 0.001) {
        density = 0.001;
        rising = false;
    } else {
        density *= rising ? 1.02 : 0.98039216;
    }
}
