#pragma once
// The DirectX fog table on a Direct3D 7 device: enable state and colour go to the attached
// device's render states.

#include "render/DirectXFogTable.h"

namespace gfx {
class Device;
}

class D3D7FogTable : public DirectXFogTable {
public:
    // Borrowed; null detaches. A new device receives the enable state and colour.
    void attachDevice(gfx::Device* device);

protected:
    bool hasDevice() const override { return device_ != nullptr; }
    void setRenderState(std::uint32_t state, std::uint32_t value) override;

private:
    gfx::Device* device_ = nullptr;
};
