/*
 * Lets the journal book exchange textures, play clips and pick points on a scene element. The
 * constructor lists the materials of every mesh in node order with the texture numbers they were
 * loaded with. Texture calls search that list, and triangles walks the nodes in the same order to
 * label each triangle, which pick then tests against a ray.
 */
#include "ui/ElementBookModel.h"

#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "render/Material.h"
#include "scene/Element.h"
#include "scene/MeshBuffer.h"
#include "ui/JournalBook.h"

ElementBookModel::ElementBookModel(std::unique_ptr<Element> element, std::function<Projection()> projection,
                                   QOAnimCon* controller)
    : element_(std::move(element)), projection_(std::move(projection)), controller_(controller)
{
    if (!element_)
        return;
    // materials_ keeps pointers into the meshes' material lists, so those lists must not be
    // rebuilt or resized while this model is in use.
    element_->forEachNode([this](ElementInstance& node) {
        if (Mesh* mesh = node.mesh())
            for (Material& material : mesh->getMaterials())
                materials_.push_back(LoadedMaterial{&material, material.bitmapId});
    });
}

ElementBookModel::~ElementBookModel() = default;

void ElementBookModel::playAnimation(int animation, float speed)
{
    if (!controller_)
        return;
    AnimRequest request;
    request.animationId = animation;
    request.speed = speed;
    request.callbacks[CallbackContact].index = JournalBook::AnimationEventCallback;
    request.callbacks[CallbackAnimEnd].index = JournalBook::AnimationDoneCallback;
    controller_->playAnimation(request);
}

void ElementBookModel::stopAnimation(int animation)
{
    if (controller_)
        controller_->stopAnimation(animation, 0);
}

void ElementBookModel::stepAnimation()
{
    if (controller_)
        controller_->updateNow();
}

// Matches the loaded number, not the one now shown, so the same number finds the material again
// after earlier exchanges. Every material loaded with it changes.
void ElementBookModel::replaceTexture(int number, int id)
{
    for (LoadedMaterial& m : materials_)
        if (m.loaded == number) {
            m.material->bitmapId = std::uint16_t(id);
            m.material->flags |= TextureChanged;
        }
}

// Works from the shown id instead: after replaceTexture(40, 900), restoreTexture(900) puts 40
// back, on every material now showing 900.
void ElementBookModel::restoreTexture(int id)
{
    for (LoadedMaterial& m : materials_)
        if (m.material->bitmapId == id) {
            m.material->bitmapId = m.loaded;
            m.material->flags |= TextureChanged;
        }
}

std::vector<int> ElementBookModel::loadedTextures() const
{
    std::vector<int> numbers;
    numbers.reserve(materials_.size());
    for (const LoadedMaterial& m : materials_)
        numbers.push_back(m.loaded);
    return numbers;
}

std::vector<BookTriangle> ElementBookModel::triangles() const
{
    std::vector<BookTriangle> out;
    if (!element_)
        return out;
    element_->update();
    // Index in materials_ of the current mesh's first material. It must advance by the
    // constructor's count, even past a mesh without a record, or later triangles get the wrong
    // texture number.
    std::size_t first = 0;
    element_->forEachNode([&](ElementInstance& node) {
        Mesh* mesh = node.mesh();
        if (!mesh)
            return;
        const std::size_t count = mesh->getMaterials().size();
        if (!mesh->hasRecord()) {
            first += count;
            return;
        }
        const MeshRecord& record = mesh->record();
        const int triangleCount = int(mesh->getTriangles().size());
        for (std::size_t k = 0; k < count; ++k) {
            const Material& material = mesh->getMaterials()[k];
            // The range is cut to the triangles the mesh has: first 10 and count 5 in a mesh of 12
            // gives only 10 and 11.
            const int end = std::min(int(material.firstTriangle) + int(material.triangleCount), triangleCount);
            for (int i = material.firstTriangle; i < end; ++i) {
                BookTriangle t;
                t.texture = materials_[first + k].loaded;
                // Positions come from the updated mesh, but texture coordinates from the stored
                // record, where source gives the triangle's index.
                const std::uint8_t* stored = record.triangle(mesh->getTriangles()[std::size_t(i)].source);
                for (int c = 0; c < 3; ++c) {
                    t.corner[c] = mesh->getTriangleVertex(i, c).world;
                    const std::uint8_t* corner = stored + std::size_t(c) * MeshBuffer::CornerSize;
                    t.u[c] = MeshBuffer::field<float>(corner, MeshBuffer::CornerU);
                    t.v[c] = MeshBuffer::field<float>(corner, MeshBuffer::CornerV);
                }
                out.push_back(t);
            }
        }
        first += count;
    });
    return out;
}

bool ElementBookModel::pick(int x, int y, BookPick& hit)
{
    const Projection p = projection_ ? projection_() : Projection{};
    // The ray has y as depth, and z is flipped because screen y grows downwards. With centre (320,
    // 240) and focal lengths 400, the point (520, 240) gives (0.5, 1, 0) before normalizing. A
    // focal length of 0 or less is replaced by 1 to avoid dividing by zero.
    Vector3 direction((float(x) - p.centreX) / (p.focalX > 0.0f ? p.focalX : 1.0f), 1.0f,
                      (p.centreY - float(y)) / (p.focalY > 0.0f ? p.focalY : 1.0f));
    direction.normalize();
    const std::vector<BookTriangle> all = triangles();
    return BookPicker::pick(direction, all, hit);
}
