// The reference scene both DirectX back ends draw.
#include "tests/render/directx/DirectXRasterizerFixture.h"

namespace dxtest {

void D3D7::referenceScene()
{
    D3D7FogTable* fog = rasterizer->d3dFogTable();
    ASSERT_NE(fog, nullptr);
    fog->setFogColour(0x000000);

    rasterizer->clear(255, 0xFFFF);
    rasterizer->beginScene();
    const float d = 20.0f;
    // Row 1: untextured red; keyed palette texture; 1-5-5-5; alpha-8 in blue.
    select(Material::Untextured);
    quad(-12, 5, 2, d, 0xFF0000);
    select(2001);
    quad(-6, 5, 2, d, 0xFFFFFF);
    select(2002);
    quad(0, 5, 2, d, 0xFFFFFF);
    select(2003);
    quad(6, 5, 2, d, 0x0000FF);
    // Row 2: translucent green over opaque red, nearer.
    select(Material::Untextured);
    quad(-8, -4, 6, 20.0f, 0xFF0000);
    select(Material::Untextured, 128);
    quad(-8, -4, 2, 12.0f, 0x00FF00, 128.0f);
    rasterizer->flush(15);
    // A fogged white quad far away, drawn after fog is switched on.
    fog->setFogColour(0x0000FF);
    fog->setFogLinear(0.0f, 4000.0f);
    fog->enableFog(true);
    select(Material::Untextured);
    const float fogDepth = 500.0f;
    quad(150, -150, 40, fogDepth, 0xFFFFFF);
    rasterizer->flush(15);
    rasterizer->endScene();
    rasterizer->showFrame();

    expectRgb(at(-12, 5, d), 255, 0, 0);
    // Keyed texture: grey 200 top left, holes (clear colour) top right and bottom left.
    expectRgb(at(-7, 6, d), 200, 200, 200, 8);
    expectRgb(at(-5, 6, d), 0, 0, 0);
    expectRgb(at(-7, 4, d), 0, 0, 0);
    expectRgb(at(-5, 4, d), 100, 100, 100, 8);
    // 1-5-5-5: red, and a hole where the alpha bit is clear.
    expectRgb(at(-1, 5, d), 255, 0, 0, 8);
    expectRgb(at(1, 5, d), 0, 0, 0);
    // Alpha 0x80 of white modulated with blue, over black.
    expectRgb(at(6, 5, d), 0, 0, blend(255, 0, 0x80));
    // Translucent green over red.
    expectRgb(at(-8, -4, 12.0f), blend(0, 255, 128), blend(255, 0, 128), 0);
    // The opaque red outside the translucent one.
    expectRgb(at(-5.5f, -1.5f, 20.0f), 255, 0, 0);
    // Fog: the table's value at depth / far mixes white toward blue.
    const int keep = fog->getFogValue(fogDepth / kFar);
    ASSERT_GT(keep, 10);
    ASSERT_LT(keep, 245);
    expectRgb(at(150, -150, fogDepth), blend(255, 0, keep), blend(255, 0, keep), 255, 3);

}

} // namespace dxtest
