// The book model made from a scene element: materials found by their loaded texture numbers
// whatever they show, and the pick through the element's own triangles and texture coordinates.
#include <gtest/gtest.h>

#include "render/Material.h"
#include "scene/Element.h"
#include "scene/MeshBuffer.h"
#include "tests/support/TriangleElement.h"
#include "ui/ElementBookModel.h"

namespace {

// A page of 100 x 100 units 100 units ahead of the eye (camera space), loaded with texture 3715,
// its texture coordinates (0, 0) at the top-left; beside it a cover triangle of texture 3728.
std::unique_ptr<Element> pageElement()
{
    auto buffer = MeshBuffer::withCapacity(3);
    const Vector3 tl(-50, 100, 50), tr(50, 100, 50), br(50, 100, -50), bl(-50, 100, -50);
    struct Corner {
        Vector3 p;
        float u, v;
    };
    const Corner triangles[3][3] = {{{tl, 0, 0}, {br, 1, 1}, {tr, 1, 0}},
                                    {{tl, 0, 0}, {bl, 0, 1}, {br, 1, 1}},
                                    {{Vector3(60, 100, 0), 0, 0}, {Vector3(90, 100, -20), 0, 0}, {Vector3(90, 100, 20), 0, 0}}};
    for (const auto& t : triangles) {
        std::uint8_t* stored = buffer->addTriangle(t[0].p, t[1].p, t[2].p);
        for (int c = 0; c < 3; ++c) {
            std::uint8_t* corner = stored + c * MeshBuffer::CornerSize;
            MeshBuffer::setField(corner, MeshBuffer::CornerU, t[c].u);
            MeshBuffer::setField(corner, MeshBuffer::CornerV, t[c].v);
        }
    }
    std::uint8_t* materials = buffer->allocVertexBuffer(2);
    MeshBuffer::setField(materials, MeshBuffer::MaterialBitmap, std::uint16_t(3715));
    MeshBuffer::setField(materials, MeshBuffer::MaterialCount, std::uint16_t(2));
    std::uint8_t* cover = materials + MeshBuffer::MaterialSize;
    MeshBuffer::setField(cover, MeshBuffer::MaterialBitmap, std::uint16_t(3728));
    MeshBuffer::setField(cover, MeshBuffer::MaterialFirst, std::uint16_t(2));
    MeshBuffer::setField(cover, MeshBuffer::MaterialCount, std::uint16_t(1));
    auto element = testsupport::elementOf(std::move(buffer));
    element->setCameraSpace(true);
    return element;
}

ElementBookModel makeModel()
{
    return ElementBookModel(pageElement(), [] { return ElementBookModel::Projection{320, 240, 100, 100}; });
}

std::vector<Material>& materialsOf(ElementBookModel& model)
{
    return model.element()->root()->mesh()->getMaterials();
}

TEST(ElementBookModel, PicksTheTexelOfTheElementsOwnTriangles)
{
    ElementBookModel model = makeModel();
    EXPECT_EQ(model.loadedTextures(), (std::vector<int>{3715, 3728}));
    struct Case {
        const char* what;
        int x, y;
        bool hit;
        int texture, u, v;
    };
    const Case cases[] = {
        {"centre", 320, 240, true, 3715, 128, 128},
        {"top-right corner at 1.0 gives 256", 370, 190, true, 3715, 256, 0},
        {"bottom-left quarter", 345, 265, true, 3715, 192, 192},
        {"the cover", 400, 240, true, 3728, 0, 0},
        {"beside the book", 600, 240, false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookPick hit;
        EXPECT_EQ(model.pick(c.x, c.y, hit), c.hit);
        EXPECT_EQ(hit.texture, c.texture);
        EXPECT_EQ(hit.u, c.u);
        EXPECT_EQ(hit.v, c.v);
    }
}

TEST(ElementBookModel, PagesReplaceAndRestoreByLoadedNumber)
{
    ElementBookModel model = makeModel();
    std::vector<Material>& materials = materialsOf(model);
    model.replaceTexture(3715, 590);
    model.replaceTexture(3715, 8001);
    EXPECT_EQ(materials[0].bitmapId, 8001);
    EXPECT_TRUE(materials[0].flags & ElementBookModel::TextureChanged);
    EXPECT_EQ(materials[1].bitmapId, 3728);
    // The pick still names the material by the number it was loaded with.
    BookPick hit;
    ASSERT_TRUE(model.pick(320, 240, hit));
    EXPECT_EQ(hit.texture, 3715);
    model.restoreTexture(8002);
    EXPECT_EQ(materials[0].bitmapId, 8001);
    model.restoreTexture(8001);
    EXPECT_EQ(materials[0].bitmapId, 3715);
}

} // namespace
