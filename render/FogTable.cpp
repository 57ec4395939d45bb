#include "render/FogTable.h"

FogTable::~FogTable() = default;

void FogTable::setFogColour(std::uint32_t colour)
{
    colour_ = colour;
    uploadFog(true, false);
}

// A back end that sends each state as it is set (the DirectX ones) has nothing left to send.
void FogTable::uploadFog(bool, bool) {}

// The Glide card applies its own table: no fog value per vertex.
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
